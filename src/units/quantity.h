#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Quantities as the user types and reads them: a number with a decimal unit
// such as "100 s" or "20 MHz". Texts are parsed into values in base units
// (seconds, hertz); every readout is written by FormatNumber.
namespace tolvane {

struct UnitRow {
  std::string_view Name;
  double Factor;  // one of this unit in base units, as the 6-byte real holds it
};

// Searched from the last row to the first, so that "ms" is found before "s".
std::span<const UnitRow> TimeUnits();
std::span<const UnitRow> FrequencyUnits();

// The parsed form of an axis's two texts (minimum and maximum): limits in base
// units and the display unit and decimals that every readout of the axis uses. Values are doubles
// that the 6-byte real can hold exactly.
struct AxisScale {
  double Min = 0;
  double Max = 0;
  int Decimals = 0;       // 0 to 4
  double UnitFactor = 0;  // size of the display unit in base units
  std::string UnitName;   // as spelled in the unit table
};

// Reads a whole text as one decimal number ("." is the separator, optional
// sign and exponent). Nothing when any character is left over, the text is
// empty, the exponent is beyond +-4998 or the value is too large for the
// 6-byte real; a value too small reads as 0. No spaces are removed here.
std::optional<double> ReadNumber(std::string_view text);

// All three parsers write their output only when they return true. Blanks
// are dropped anywhere, and only the characters before a zero and within the
// first 20 count, as a stored quantity holds no more.
bool ParseRange(std::string_view minText, std::string_view maxText, std::span<const UnitRow> units,
                AxisScale& scale);
bool ParseTimeRange(std::string_view minText, std::string_view maxText, AxisScale& scale);
bool ParseFrequencyRange(std::string_view minText, std::string_view maxText, AxisScale& scale);
bool ParseFrequency(std::string_view text, double& hertz);

// Fixed-point text with exactly `decimals` digits after the point (at most
// 18), padded on the left to `width`; halves are rounded away from zero after
// the value is taken to 18 significant digits.
std::string FormatNumber(double value, int width, int decimals);

// value / UnitFactor with Decimals + extraDecimals, and " " + UnitName when
// withUnit is set.
std::string FormatQuantity(double value, const AxisScale& scale, int width, int extraDecimals,
                           bool withUnit);

}  // namespace tolvane

#include "units/quantity.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>

#include "units/real48.h"

namespace tolvane {

namespace {

// A typed quantity is held in a 21-byte field, so only its first 20
// characters ever count.
constexpr std::size_t kQuantityLength = 20;

// The exponents a typed number may carry; beyond them the text is no number
// at all, even when its digits are zero.
constexpr long kMaxExponent = 4998;

constexpr int kSignificantDigits = 18;
constexpr int kMaxDecimals = 18;

}  // namespace

// The factors are held as the 6-byte real holds them, so 0.001 and its kin
// carry the same small error as the stored values they scale.
std::span<const UnitRow> TimeUnits() {
  static const std::array<UnitRow, 7> rows{{
      {"s", RoundToReal48(1)},
      {"min", RoundToReal48(60)},
      {"h", RoundToReal48(3600)},
      {"ms", RoundToReal48(0.001)},
      {"us", RoundToReal48(0.000001)},
      {"ns", RoundToReal48(1e-9)},
      {"ps", RoundToReal48(1e-12)},
  }};
  return rows;
}

std::span<const UnitRow> FrequencyUnits() {
  static const std::array<UnitRow, 5> rows{{
      {"Hz", RoundToReal48(1)},
      {"mHz", RoundToReal48(0.001)},
      {"kHz", RoundToReal48(1000)},
      {"MHz", RoundToReal48(1000000)},
      {"GHz", RoundToReal48(1000000000)},
  }};
  return rows;
}

std::optional<double> ReadNumber(std::string_view text) {
  std::size_t pos = 0;
  const auto isDigit = [&](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };

  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';

  const std::size_t intBegin = pos;
  while (isDigit(pos)) ++pos;
  const std::string_view intDigits = text.substr(intBegin, pos - intBegin);
  bool point = false;
  std::string_view fracDigits;
  if (pos < text.size() && text[pos] == '.') {
    point = true;
    const std::size_t fracBegin = ++pos;
    while (isDigit(pos)) ++pos;
    fracDigits = text.substr(fracBegin, pos - fracBegin);
  }
  if (intDigits.empty() && !point) return std::nullopt;  // no mantissa (a lone "." is one)

  long exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
      negativeExponent = text[pos++] == '-';
    if (!isDigit(pos)) return std::nullopt;
    while (isDigit(pos)) {
      // Saturates well above the limit so that long digit runs cannot overflow.
      exponent = std::min(exponent * 10 + (text[pos++] - '0'), kMaxExponent + 1);
    }
    if (exponent > kMaxExponent) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (pos != text.size()) return std::nullopt;

  // value = 0.<significant> * 10^position
  std::string significant;
  significant.append(intDigits).append(fracDigits);
  long position = static_cast<long>(intDigits.size()) + exponent;
  const std::size_t firstNonZero = significant.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return 0.0;
  significant.erase(0, firstNonZero);
  position -= static_cast<long>(firstNonZero);

  // The 6-byte real spans about 2.9e-39 to 1.7e38; far outside that the
  // answer is known without converting (and the conversion would leave the
  // range of a double).
  if (position > 40) return std::nullopt;
  if (position < -45) return 0.0;

  const std::string normal = "0." + significant + "e" + std::to_string(position);
  double magnitude = 0;
  const auto [end, error] =
      std::from_chars(normal.data(), normal.data() + normal.size(), magnitude);
  if (error != std::errc{} || end != normal.data() + normal.size()) return std::nullopt;

  const std::optional<Real48> value = Real48::FromDouble(negative ? -magnitude : magnitude);
  if (!value) return std::nullopt;
  return value->ToDouble();  // a value too small has become 0 here
}

namespace {

// Takes the stored part of the text and drops every blank, wherever it stands.
std::string Prepare(std::string_view text) {
  text = text.substr(0, std::min(text.find('\0'), kQuantityLength));
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// The last row whose name occurs in the text; its first occurrence is cut out.
std::optional<std::size_t> TakeUnit(std::string& text, std::span<const UnitRow> units) {
  for (std::size_t row = units.size(); row-- > 0;) {
    const std::size_t at = text.find(units[row].Name);
    if (at != std::string::npos) {
      text.erase(at, units[row].Name.size());
      return row;
    }
  }
  return std::nullopt;
}

struct TypedQuantity {
  double Number;
  std::optional<std::size_t> Unit;
};

// A number followed, preceded or split by a unit from the table.
std::optional<TypedQuantity> ReadWithUnit(std::string text, std::span<const UnitRow> units) {
  const std::optional<std::size_t> unit = TakeUnit(text, units);
  if (!unit) return std::nullopt;
  const std::optional<double> number = ReadNumber(text);
  if (!number) return std::nullopt;
  return TypedQuantity{*number, unit};
}

std::optional<double> Scale(double number, double factor) {
  const std::optional<Real48> product = Real48::FromDouble(number * factor);
  if (!product) return std::nullopt;
  return product->ToDouble();
}

int DecimalsFor(double largest) {
  if (largest < 1) return 4;
  if (largest < 10) return 3;
  if (largest < 100) return 2;
  if (largest < 1000) return 1;
  return 0;
}

}  // namespace

bool ParseRange(std::string_view minTyped, std::string_view maxTyped,
                std::span<const UnitRow> units, AxisScale& scale) {
  // A bare number as minimum takes the unit of the maximum.
  const std::string minText = Prepare(minTyped);
  std::optional<TypedQuantity> min;
  if (const std::optional<double> bare = ReadNumber(minText)) {
    min = TypedQuantity{*bare, std::nullopt};
  } else {
    min = ReadWithUnit(minText, units);
  }
  if (!min) return false;

  const std::optional<TypedQuantity> max = ReadWithUnit(Prepare(maxTyped), units);
  if (!max) return false;
  const UnitRow& display = units[*max->Unit];

  // The decimals follow the numbers as typed, not the scaled limits.
  const int decimals = DecimalsFor(std::max(std::fabs(min->Number), std::fabs(max->Number)));

  const double minFactor = min->Unit ? units[*min->Unit].Factor : display.Factor;
  const std::optional<double> minValue = Scale(min->Number, minFactor);
  const std::optional<double> maxValue = Scale(max->Number, display.Factor);
  if (!minValue || !maxValue) return false;
  if (*minValue == *maxValue) return false;  // an axis needs two distinct ends

  scale.Min = *minValue;
  scale.Max = *maxValue;
  scale.Decimals = decimals;
  scale.UnitFactor = display.Factor;
  scale.UnitName = std::string(display.Name);
  return true;
}

bool ParseTimeRange(std::string_view minText, std::string_view maxText, AxisScale& scale) {
  return ParseRange(minText, maxText, TimeUnits(), scale);
}

bool ParseFrequencyRange(std::string_view minText, std::string_view maxText, AxisScale& scale) {
  return ParseRange(minText, maxText, FrequencyUnits(), scale);
}

bool ParseFrequency(std::string_view text, double& hertz) {
  const std::span<const UnitRow> units = FrequencyUnits();
  const std::optional<TypedQuantity> typed = ReadWithUnit(Prepare(text), units);
  if (!typed || typed->Number < 0) return false;
  const std::optional<double> value = Scale(typed->Number, units[*typed->Unit].Factor);
  if (!value) return false;
  hertz = *value;
  return true;
}

std::string FormatNumber(double value, int width, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  const bool negative = value < 0;
  std::string body;

  if (!std::isfinite(value)) {
    // Not a readout of a measured value, but it must still read as something.
    body = std::isnan(value) ? "nan" : (negative ? "-inf" : "inf");
  } else {
    // |value| = 0.<digits> * 10^position, with 18 significant digits.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));
    const std::size_t e = sci.find('e');
    std::string digits;
    digits += sci[0];
    digits.append(sci.substr(2, e - 2));
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);
    const int position = exponent + 1;

    // The digits down to the last shown decimal, as one whole number of
    // units of that decimal, then rounded on the next digit.
    const int kept = position + decimals;  // also the index of the rounding digit
    std::string whole;
    if (kept > 0) {
      whole = digits.substr(0, static_cast<std::size_t>(std::min(kept, kSignificantDigits)));
      if (kept > kSignificantDigits)
        whole.append(static_cast<std::size_t>(kept - kSignificantDigits), '0');
    }
    if (kept >= 0 && kept < kSignificantDigits && digits[static_cast<std::size_t>(kept)] >= '5') {
      std::size_t i = whole.size();
      while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
      if (i == 0) {
        whole.insert(whole.begin(), '1');
      } else {
        ++whole[i - 1];
      }
    }
    // At least one digit before the point.
    if (whole.size() < static_cast<std::size_t>(decimals) + 1) {
      whole.insert(0, static_cast<std::size_t>(decimals) + 1 - whole.size(), '0');
    }
    const std::size_t leadingZeros = std::min(
        whole.find_first_not_of('0'), whole.size() - static_cast<std::size_t>(decimals) - 1);
    whole.erase(0, leadingZeros);
    if (decimals > 0) whole.insert(whole.size() - static_cast<std::size_t>(decimals), 1, '.');
    body = negative ? "-" + whole : whole;
  }

  if (width > 0 && body.size() < static_cast<std::size_t>(width)) {
    body.insert(0, static_cast<std::size_t>(width) - body.size(), ' ');
  }
  return body;
}

std::string FormatQuantity(double value, const AxisScale& scale, int width, int extraDecimals,
                           bool withUnit) {
  std::string text = FormatNumber(value / scale.UnitFactor, width, scale.Decimals + extraDecimals);
  if (withUnit) text += " " + scale.UnitName;
  return text;
}

}  // namespace tolvane

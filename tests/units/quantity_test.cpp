#include "units/quantity.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "units/real48.h"

namespace tolvane {
namespace {

// Factors and products that the 6-byte real cannot hold exactly, worked out
// exactly from its 39-bit mantissa.
constexpr double kMilli = 0x1.0624dd2f1ap-10;            // 0.001
constexpr double kMicro = 0x1.0c6f7a0b5ep-20;            // 0.000001
constexpr double kNano = 0x1.12e0be826ep-30;             // 1e-9
constexpr double kPico = 0x1.19799812dep-40;             // 1e-12
constexpr double kFiveMilli = 0x1.47ae147aep-8;          // 5 x 0.001
constexpr double kTwoThousandMilli = 0x1.fffffffffep+0;  // 2000 x 0.001

// What a failed parse must leave alone.
AxisScale Sentinel() { return AxisScale{-7, 7, 3, 42, "old"}; }

void ExpectSame(const AxisScale& a, const AxisScale& b) {
  EXPECT_EQ(a.Min, b.Min);
  EXPECT_EQ(a.Max, b.Max);
  EXPECT_EQ(a.Decimals, b.Decimals);
  EXPECT_EQ(a.UnitFactor, b.UnitFactor);
  EXPECT_EQ(a.UnitName, b.UnitName);
}

TEST(UnitTablesTest, RowsFactorsAndOrder) {
  struct Row {
    std::string_view name;
    double factor;
  };
  const Row time[] = {{"s", 1},       {"min", 60},   {"h", 3600},  {"ms", kMilli},
                      {"us", kMicro}, {"ns", kNano}, {"ps", kPico}};
  const Row frequency[] = {{"Hz", 1}, {"mHz", kMilli}, {"kHz", 1e3}, {"MHz", 1e6}, {"GHz", 1e9}};
  const auto check = [](std::span<const UnitRow> table, std::span<const Row> expected) {
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      SCOPED_TRACE(expected[i].name);
      EXPECT_EQ(table[i].Name, expected[i].name);
      EXPECT_EQ(table[i].Factor, expected[i].factor);
    }
  };
  check(TimeUnits(), time);
  check(FrequencyUnits(), frequency);
}

TEST(ReadNumberTest, AcceptsDecimalNumbers) {
  struct Case {
    std::string_view text;
    double value;
  } cases[] = {
      {"5", 5},
      {"5.", 5},
      {".5", 0.5},
      {".", 0},
      {"-.", 0},
      {"+7", 7},
      {"-12.25", -12.25},
      {"00012.5000", 12.5},
      {"2.5e2", 250},
      {"+2.5E+2", 250},
      {"1e-3", kMilli},
      {"-4e0", -4},
      {"1e000003", 1000},
      {".5e1", 5},
      {"0e4998", 0},
      {"1e-4998", 0},
      {"1e-39", 0},
      {"1.7e38", RoundToReal48(1.7e38)},
      {"0.000000000000000000001e21", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> v = ReadNumber(c.text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, c.value);
  }
}

TEST(ReadNumberTest, RefusesEverythingElse) {
  for (std::string_view text :
       {"",       "-",       "+",    "e5",    ".e5x",   "5e",
        "5e+",    "5e-",     "5x",   "x5",    "5 ",     " 5",
        "1,5",    "1.2.3",   "--5",  "0x10",  "5e1.5",  "1e4999",
        "0e4999", "0e-4999", "1e39", "-1e39", "1.8e38", "1000000000000000000000000000000000000000",
        "inf",    "nan",     "5\t"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ReadNumber(text).has_value());
  }
}

struct RangeCase {
  const char* min;
  const char* max;
  bool ok;
  double expectMin = 0;
  double expectMax = 0;
  int decimals = 0;
  const char* unit = "";
};

void CheckRanges(bool (*parse)(std::string_view, std::string_view, AxisScale&),
                 std::span<const RangeCase> cases, std::span<const UnitRow> units) {
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.min + "\" / \"" + c.max + "\"");
    AxisScale scale = Sentinel();
    ASSERT_EQ(parse(c.min, c.max, scale), c.ok);
    if (!c.ok) {
      ExpectSame(scale, Sentinel());
      continue;
    }
    EXPECT_EQ(scale.Min, c.expectMin);
    EXPECT_EQ(scale.Max, c.expectMax);
    EXPECT_EQ(scale.Decimals, c.decimals);
    EXPECT_EQ(scale.UnitName, c.unit);
    double factor = 0;
    for (const UnitRow& row : units) {
      if (row.Name == c.unit) factor = row.Factor;
    }
    EXPECT_EQ(scale.UnitFactor, factor);
  }
}

TEST(ParseRangeTest, TimeAxis) {
  const RangeCase cases[] = {
      {"0", "100 s", true, 0, 100, 1, "s"},
      {"0 s", "100", false},
      {"0", "1.5 h", true, 0, 5400, 3, "h"},
      {"0", "90 min", true, 0, 5400, 2, "min"},
      {"0", "5 ms", true, 0, kFiveMilli, 3, "ms"},
      {"0", "5 sec", false},
      {"ms5", "10 s", true, kFiveMilli, 10, 2, "s"},
      {"1 min", "2 h", true, 60, 7200, 3, "h"},
      {"10 s", "0 s", true, 10, 0, 2, "s"},
      {"0", "0 ms", false},
      {"5 s", "5 s", false},
      {"5 s", "5000 ms", false},  // 5000 x the stored 0.001 comes out as 5 exactly
      {"", "100 s", false},
      {"   ", "100 s", false},
      {"0", "", false},
      {"0", "   ", false},
      {"0", "s", false},
      {"0", "5 S", false},
      {"x", "100 s", false},
      {"5 ms s", "100 s", false},
      {"0", "5\ts", false},
      {"0", "1e35 h", false},  // beyond the largest 6-byte real once scaled
      {"0", "0.5 s", true, 0, 0.5, 4, "s"},
      {"0", "1 s", true, 0, 1, 3, "s"},
      {"0", "999.9 s", true, 0, RoundToReal48(999.9), 1, "s"},
      {"-1000", "1 s", true, -1000, 1, 0, "s"},
  };
  CheckRanges(ParseTimeRange, cases, TimeUnits());
}

TEST(ParseRangeTest, FrequencyAxis) {
  const RangeCase cases[] = {
      {"0", "20 MHz", true, 0, 2e7, 2, "MHz"},
      {" 2 0 M Hz ", " 2 0 0 M Hz ", true, 2e7, 2e8, 1, "MHz"},
      {"-2000 mHz", "5 Hz", true, -kTwoThousandMilli, 5, 0, "Hz"},
      {"0", "5 mHz", true, 0, kFiveMilli, 3, "mHz"},
      {"0", "5 MHz", true, 0, 5e6, 3, "MHz"},
      {"0", "1Hz2", true, 0, 12, 2, "Hz"},
      {"1 kHz", "2 GHz", true, 1e3, 2e9, 3, "GHz"},
      {"5 MHz", "5000 kHz", false},
      {"0", "5 hz", false},
      {"0", "5 HZ", false},
      {"0", "100", false},
      {"1e30 GHz", "1 Hz", false},
  };
  CheckRanges(ParseFrequencyRange, cases, FrequencyUnits());
}

TEST(ParseRangeTest, OnlyTheStoredTwentyCharactersCount) {
  // A damaged field without a terminator: "1" and 19 blanks, then "s" beyond;
  // and a unit after the terminator of a field.
  for (const std::string& max : {"1" + std::string(19, ' ') + "s", std::string("1\0s", 3)}) {
    AxisScale scale = Sentinel();
    EXPECT_FALSE(ParseTimeRange("0", max, scale)) << max.size();
    ExpectSame(scale, Sentinel());
  }
  AxisScale scale;
  EXPECT_TRUE(ParseTimeRange("0", "1" + std::string(18, ' ') + "s", scale));
}

TEST(ParseFrequencyTest, OneNonNegativeFrequencyWithAUnit) {
  struct Case {
    std::string_view text;
    bool ok;
    double hertz = 0;
  } cases[] = {
      {"0 Hz", true, 0},
      {"0.5 kHz", true, 500},
      {" 1 2 kHz", true, 12000},
      {"5 mHz", true, kFiveMilli},
      {"2 GHz", true, 2e9},
      {"-0 Hz", true, 0},
      {"-1 Hz", false},
      {"100", false},
      {"", false},
      {"Hz", false},
      {"5 hz", false},
      {"1e30 GHz", false},
      {"5 s", false},
      {"5                   Hz", false},  // the unit lies beyond the 20 stored characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double hertz = -123.5;
    ASSERT_EQ(ParseFrequency(c.text, hertz), c.ok);
    EXPECT_EQ(hertz, c.ok ? c.hertz : -123.5);
  }
}

TEST(FormatNumberTest, FixedPointWithHalvesAwayFromZero) {
  struct Case {
    double value;
    int width;
    int decimals;
    std::string_view text;
  } cases[] = {
      {-0.5, 0, 2, "-0.50"},
      {3, 7, 1, "    3.0"},
      {2.6, 0, 0, "3"},
      {0.125, 0, 2, "0.13"},
      {-0.125, 0, 2, "-0.13"},
      {-0.001, 0, 2, "-0.00"},
      {-0.4, 0, 0, "-0"},
      {0.5, 0, 1, "0.5"},
      {0.5, 0, 0, "1"},
      {0.05, 0, 1, "0.1"},
      {0.0004, 0, 3, "0.000"},
      {0.0005, 0, 3, "0.001"},
      {9.999, 0, 2, "10.00"},
      {-99.96, 0, 1, "-100.0"},
      {0, 0, 0, "0"},
      {0, 0, 3, "0.000"},
      {123456, 3, 0, "123456"},  // too wide for the field: not cut
      {12.5, -4, 1, "12.5"},
      {2.6, 0, -1, "3"},
      {1e20, 0, 0, "100000000000000000000"},
      {0.001235, 10, 6, "  0.001235"},
      // 18 significant digits first: the double holds 12345678901234567168.
      {12345678901234567890.0, 0, 0, "12345678901234567200"},
      // At most 18 decimals; 1/3 as a double is 0.3333333333333333148...
      {1.0 / 3, 0, 25, "0.333333333333333315"},
      {1.0 / 3, 0, 18, "0.333333333333333315"},
      {2.0 / 3, 0, 17, "0.66666666666666663"},
      {1e-30, 0, 4, "0.0000"},
      {-1e-30, 0, 4, "-0.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals), c.text);
  }
}

TEST(FormatQuantityTest, ReadoutsOfTheDefaultAxes) {
  AxisScale time;
  ASSERT_TRUE(ParseTimeRange("0", "100 s", time));
  EXPECT_EQ(FormatQuantity(12.34, time, 0, 0, true), "12.3 s");
  EXPECT_EQ(FormatQuantity(12.34, time, 0, 0, false), "12.3");
  EXPECT_EQ(FormatQuantity(12.34, time, 7, 1, true), "  12.34 s");

  AxisScale frequency;
  ASSERT_TRUE(ParseFrequencyRange("0", "20 MHz", frequency));
  EXPECT_EQ(FormatQuantity(1234.6, frequency, 0, 4, true), "0.001235 MHz");
  EXPECT_EQ(FormatQuantity(-1234.6, frequency, 0, 3, false), "-0.00123");
  EXPECT_EQ(FormatQuantity(20e6, frequency, 0, 0, true), "20.00 MHz");
}

TEST(FormatQuantityTest, InexactUnitsStillReadRound) {
  AxisScale ms;
  ASSERT_TRUE(ParseTimeRange("0", "50 ms", ms));
  // The stored 0.001 is not exact, yet a typed limit reads back as typed.
  EXPECT_EQ(FormatQuantity(ms.Max, ms, 0, 0, true), "50.00 ms");
  EXPECT_EQ(FormatQuantity(0.0125, ms, 0, 1, true), "12.500 ms");
}

}  // namespace
}  // namespace tolvane

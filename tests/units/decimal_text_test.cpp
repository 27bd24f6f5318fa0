#include "units/decimal_text.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(ReadDecimal, TakesOneWholeFiniteNumberOnly) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"10000000.25", 10000000.25},
      {"-5", -5.0},
      {".5", 0.5},
      {"1.5E+07", 1.5e7},
      {"1e5", 1e5},
      {"", {}},
      {"+1", {}},
      {" 1", {}},
      {"1 ", {}},
      {"1s", {}},
      {"inf", {}},
      {"nan", {}},
      {"0x10", {}},
      {"1e999", {}},
      {"9.91E37", 9.91e37},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace tolvane

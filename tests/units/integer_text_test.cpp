#include "units/integer_text.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(ReadInteger, ReadsTheWholeTextOrReportsWhereItStops) {
  struct Case {
    const char* text;
    std::optional<long> value;
    int errorPosition;
  };
  const Case cases[] = {
      {"1", 1, 0},    {"  12", 12, 0}, {"+3", 3, 0},  {"-1", -1, 0},
      {"$1F", 31, 0}, {"$a", 10, 0},   {"1 ", {}, 2}, {"", {}, 1},
      {"x", {}, 1},   {"1x", {}, 2},   {"$", {}, 2},  {"99999999999", {}, 10},
  };
  for (const Case& c : cases) {
    int error = -1;
    EXPECT_EQ(ReadInteger(c.text, &error), c.value) << c.text;
    EXPECT_EQ(error, c.errorPosition) << c.text;
  }
}

}  // namespace
}  // namespace tolvane

#include "measure/date_stamp.h"

#include <gtest/gtest.h>

#include <string>

#include "data/records.h"

namespace tolvane {
namespace {

constexpr platform::DateTime kMarch5{2001, 3, 5, 9, 5, 7};
constexpr platform::DateTime kAfternoon{2024, 12, 31, 14, 30, 0};
const std::string kStamp = "Date & time:  2001.03.05  &  9:05:07";

TEST(DateStamp, DateAndTimeTexts) {
  EXPECT_EQ(DateText(kMarch5), "2001.03.05");
  EXPECT_EQ(TimeText(kMarch5), "9:05:07");
  EXPECT_EQ(DateText(kAfternoon), "2024.12.31");
  EXPECT_EQ(TimeText(kAfternoon), "14:30:00");
  EXPECT_EQ(TimeText({2001, 1, 1, 0, 0, 0}), "0:00:00");
}

TEST(DateStamp, StampReplacesTheFirstLineOnly) {
  struct Case {
    const char* name;
    std::string description;
    std::string expected;
  } cases[] = {
      {"empty", "", kStamp},
      {"one line", "Crystal oven test", kStamp},
      {"two lines", "old first\r\nsecond line", kStamp + "\r\nsecond line"},
      {"empty first line", "\r\nsecond\r\nthird", kStamp + "\r\nsecond\r\nthird"},
      {"earlier stamp", "Date & time:  1999.12.31  &  23:59:59\r\nkept", kStamp + "\r\nkept"},
      {"lone line feed is no line end", "a\nb", kStamp},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StampDescription(c.description, kMarch5), c.expected) << c.name;
  }
}

TEST(DateStamp, SecondRunReplacesTheFirstRunsStamp) {
  const std::string once = StampDescription("notes\r\nline 2\r\nline 3", kMarch5);
  const std::string twice = StampDescription(once, kAfternoon);
  EXPECT_EQ(twice, "Date & time:  2024.12.31  &  14:30:00\r\nline 2\r\nline 3");
}

TEST(DateStamp, LongResultIsCutAtTheDescriptionLength) {
  const std::string tail = "\r\n" + std::string(kDescriptionLength, 'x');
  const std::string stamped = StampDescription("x" + tail, kMarch5);
  ASSERT_EQ(stamped.size(), kDescriptionLength);
  EXPECT_EQ(stamped, (kStamp + tail).substr(0, kDescriptionLength));

  // Exactly full is kept whole.
  const std::string full = "\r\n" + std::string(kDescriptionLength - kStamp.size() - 2, 'y');
  EXPECT_EQ(StampDescription("old" + full, kMarch5), kStamp + full);
}

}  // namespace
}  // namespace tolvane

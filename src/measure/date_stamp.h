#pragma once

#include <string>
#include <string_view>

#include "platform/system.h"

// The date-and-time line that a new run puts at the head of the
// measurement description.
namespace tolvane {

// "2001.03.05": the year in plain digits, month and day in two.
std::string DateText(const platform::DateTime& when);
// "9:05:07": the hour without a leading zero, minutes and seconds in two digits.
std::string TimeText(const platform::DateTime& when);
// The description with its first line replaced by
// "Date & time:  <date>  &  <time>"; the lines after it keep their places.
// The result is cut at kDescriptionLength characters, which keeps the stamp
// and the start of the text.
std::string StampDescription(std::string_view description, const platform::DateTime& when);

}  // namespace tolvane

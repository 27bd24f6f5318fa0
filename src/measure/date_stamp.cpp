#include "measure/date_stamp.h"

#include <cstdio>

#include "data/records.h"

namespace tolvane {

std::string DateText(const platform::DateTime& when) {
  char text[48];
  std::snprintf(text, sizeof text, "%d.%02d.%02d", when.Year, when.Month, when.Day);
  return text;
}

std::string TimeText(const platform::DateTime& when) {
  char text[48];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", when.Hour, when.Minute, when.Second);
  return text;
}

std::string StampDescription(std::string_view description, const platform::DateTime& when) {
  std::string stamped = "Date & time:  " + DateText(when) + "  &  " + TimeText(when);
  // The carriage return and line feed that ended the old first line stay.
  const std::size_t lineEnd = description.find('\r');
  if (lineEnd != std::string_view::npos) stamped += description.substr(lineEnd);
  if (stamped.size() > kDescriptionLength) stamped.resize(kDescriptionLength);
  return stamped;
}

}  // namespace tolvane

#include "support/axis_builder.h"

#include <gtest/gtest.h>

#include "data/quantity_texts.h"

namespace tolvane::testing {

AxisTexts Texts(std::string_view min, std::string_view max) {
  AxisTexts texts{};
  texts.MinText.Assign(min);
  texts.MaxText.Assign(max);
  return texts;
}

AxisScale TimeScaleOf(const AxisTexts& texts) {
  AxisScale scale;
  EXPECT_TRUE(ParseTimeRange(texts, scale))
      << "time texts " << texts.MinText.View() << " / " << texts.MaxText.View();
  return scale;
}

AxisScale FrequencyScaleOf(const AxisTexts& texts) {
  AxisScale scale;
  EXPECT_TRUE(ParseFrequencyRange(texts, scale))
      << "frequency texts " << texts.MinText.View() << " / " << texts.MaxText.View();
  return scale;
}

AxisScale Limits(double min, double max) {
  AxisScale scale;
  scale.Min = min;
  scale.Max = max;
  return scale;
}

}  // namespace tolvane::testing

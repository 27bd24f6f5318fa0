#pragma once

#include "data/records.h"
#include "units/quantity.h"

// The stored quantity texts of the settings parsed by the unit rules: an
// axis's pair of texts into its scale, the base-frequency text into hertz.
namespace tolvane {

inline bool ParseTimeRange(const AxisTexts& texts, AxisScale& scale) {
  return ParseTimeRange(texts.MinText.View(), texts.MaxText.View(), scale);
}

inline bool ParseFrequencyRange(const AxisTexts& texts, AxisScale& scale) {
  return ParseFrequencyRange(texts.MinText.View(), texts.MaxText.View(), scale);
}

inline bool ParseFrequency(const QuantityText& text, double& hertz) {
  return ParseFrequency(text.View(), hertz);
}

}  // namespace tolvane

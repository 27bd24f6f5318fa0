#include "data/points.h"

#include <algorithm>

namespace tolvane {

Points::Points(int capacity, int growthStep)
    : capacity_(std::clamp(capacity, 1, kMaxCapacity)), growthStep_(growthStep) {
  // Reserved once, so that recording a point never reallocates during a run.
  items_.reserve(static_cast<std::size_t>(capacity_));
}

std::span<MeasurementPoint> Points::Extend(int count) {
  if (count <= 0 || Count() + count > capacity_ - 1) return {};
  const std::size_t first = items_.size();
  items_.resize(first + static_cast<std::size_t>(count));
  return std::span<MeasurementPoint>(items_).subspan(first);
}

void Points::Reset(int capacity, int growthStep) {
  items_.clear();
  capacity_ = std::clamp(capacity, 1, kMaxCapacity);
  growthStep_ = growthStep;
  items_.reserve(static_cast<std::size_t>(capacity_));
}

}  // namespace tolvane

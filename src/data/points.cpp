#include "data/points.h"

#include <algorithm>

namespace tolvane {

Points::Points(int capacity, int growthStep)
    : capacity_(std::clamp(capacity, 1, kMaxCapacity)), growthStep_(growthStep) {
  // Reserved once, so that recording a point never reallocates during a run.
  items_.reserve(static_cast<std::size_t>(capacity_));
}

bool Points::Append(const MeasurementPoint& point) {
  if (!HasRoom()) return false;
  items_.push_back(point);
  return true;
}

}  // namespace tolvane

#include "data/points.h"

#include <algorithm>

namespace tolvane {

Points::Points(int capacity, int growthStep)
    : capacity_(ClampCapacity(capacity)), growthStep_(growthStep) {
  // Reserved once, so that recording a point never reallocates during a run.
  items_.reserve(static_cast<std::size_t>(capacity_));
}

int Points::ClampCapacity(int capacity) { return std::clamp(capacity, 1, kMaxCapacity); }

}  // namespace tolvane

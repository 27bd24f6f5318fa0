#include "analysis/nearest_point.h"

namespace tolvane {

int NearestPoint(std::span<const MeasurementPoint> points, double time) {
  return NearestIndex(static_cast<int>(points.size()), time, [points](int i) {
    return points[static_cast<std::size_t>(i)].Time.ToDouble();
  });
}

}  // namespace tolvane

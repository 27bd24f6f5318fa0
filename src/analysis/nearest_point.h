#pragma once

#include <cmath>
#include <span>

#include "data/points.h"

namespace tolvane {

// The index of the point whose time is nearest to `time`, found by fourteen
// halvings from the end of the collection and a look at the two neighbours of
// where they ended; times are taken as never decreasing with the index. On an
// exact tie the index where the halving ended stays. `count` is at least 1;
// `timeAt(i)` gives the time of point i. Fourteen halvings reach single
// indices for up to 16384 points, so a pick reads at most sixteen times.
template <typename TimeAt>
int NearestIndex(int count, double time, TimeAt timeAt) {
  double pos = count - 1;
  double step = count - 1;
  double dir = -1;
  int i = 0;
  double at = 0;  // the time of point i
  for (int halving = 0; halving < 14; ++halving) {
    step /= 2;
    pos += dir * step;
    i = static_cast<int>(std::nearbyint(pos));  // halves to the even index
    at = timeAt(i);
    dir = at < time ? 1 : -1;
  }
  const double d = std::fabs(time - at);
  if (i > 0 && std::fabs(time - timeAt(i - 1)) < d) --i;
  if (i < count - 1 && std::fabs(time - timeAt(i + 1)) < d) ++i;
  return i;
}

// The recorded point nearest in time to `time` (seconds); `points` is not
// empty.
int NearestPoint(std::span<const MeasurementPoint> points, double time);

}  // namespace tolvane

#include "analysis/nearest_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "data/points.h"

namespace tolvane {
namespace {

std::vector<MeasurementPoint> AtTimes(std::initializer_list<double> times) {
  std::vector<MeasurementPoint> points;
  for (double t : times) points.emplace_back(t, 10e6);
  return points;
}

TEST(NearestPointTest, PicksByTimeAtTheEndsAndOnTies) {
  struct Case {
    std::vector<MeasurementPoint> points;
    double time;
    int expected;
    const char* what;
  };
  const Case cases[] = {
      {AtTimes({0.5, 1, 1.5, 2}), 2, 3, "exactly on the last point's time"},
      {AtTimes({0.5, 1, 1.5, 2}), 50, 3, "right of the last point"},
      {AtTimes({0.5, 1, 1.5, 2}), -3, 0, "left of the first point"},
      {AtTimes({0.5, 1, 1.5, 2}), 0.5, 0, "exactly on the first point's time"},
      {AtTimes({0.5, 1, 1.5, 2}), 1.2, 1, "between two points, nearer the earlier"},
      {AtTimes({0.5, 1, 1.5, 2}), 1.3, 2, "between two points, nearer the later"},
      {AtTimes({7}), -100, 0, "one point, click before it"},
      {AtTimes({7}), 7, 0, "one point, click on it"},
      {AtTimes({7}), 1e6, 0, "one point, click after it"},
      // On an exact tie the index where the halving ended stays.
      {AtTimes({0, 10}), 5, 1, "tie between two points: the halving ends on the later"},
      {AtTimes({0, 10, 20}), 15, 1, "tie between the last two: the halving ends on the earlier"},
      {AtTimes({0, 1, 1, 1, 5}), 1, 1, "equal times: the halving ends on the first"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestPoint(c.points, c.time), c.expected) << c.what;
  }
}

TEST(NearestPointTest, FindsTheNearestTimeForEveryCollectionSize) {
  std::mt19937 random(20240611);
  for (int n : {2, 3, 5, 16, 17, 1000, 16000, 16379}) {
    std::vector<MeasurementPoint> points;
    double t = 0;
    std::uniform_real_distribution<double> gap(0.05, 2.0);
    for (int i = 0; i < n; ++i) {
      t += (i % 7 == 3) ? 0 : gap(random);  // now and then two equal times
      points.emplace_back(t, 10e6);
    }
    std::uniform_real_distribution<double> click(-5, t + 5);
    for (int k = 0; k < 200; ++k) {
      const double at = click(random);
      const int found = NearestPoint(points, at);
      double best = INFINITY;
      for (const MeasurementPoint& p : points)
        best = std::min(best, std::fabs(at - p.Time.ToDouble()));
      ASSERT_EQ(std::fabs(at - points[static_cast<std::size_t>(found)].Time.ToDouble()), best)
          << "n " << n << ", click at " << at;
    }
  }
}

TEST(NearestPointTest, ReadsAtMostSixteenTimesOfSixteenThousandPoints) {
  int reads = 0;
  const int found = NearestIndex(16000, 1234.3, [&reads](int i) {
    ++reads;
    return i * 0.5;
  });
  EXPECT_EQ(found, 2469);  // 1234.5 s is nearer than 1234.0 s
  EXPECT_LE(reads, 16);    // fourteen halvings and the two neighbours
}

}  // namespace
}  // namespace tolvane

// Picking a point: the search for the point nearest in time to a click must
// cost the same with 16000 recorded points as with 16.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/nearest_point.h"
#include "data/points.h"
#include "ratio.h"

namespace tolvane {
namespace {

// Points every half second, and clicks spread over the whole run.
std::vector<MeasurementPoint> Run(int count) {
  std::vector<MeasurementPoint> points;
  for (int i = 0; i < count; ++i) points.emplace_back(0.5 * (i + 1), 10e6 + 0.01 * i);
  return points;
}

void NearestPointCase(benchmark::State& state, int count) {
  const std::vector<MeasurementPoint> points = Run(count);
  const double end = 0.5 * count;
  double click = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NearestPoint(points, click));
    click += end / 97;
    if (click > end) click -= end;
  }
}

void BM_NearestPoint16000(benchmark::State& state) { NearestPointCase(state, 16000); }
BENCHMARK(BM_NearestPoint16000);

void BM_Baseline_NearestPoint16(benchmark::State& state) { NearestPointCase(state, 16); }
BENCHMARK(BM_Baseline_NearestPoint16);

const bench::RatioGoal kNearestGoal("BM_NearestPoint16000", "BM_Baseline_NearestPoint16", 1.5);

}  // namespace
}  // namespace tolvane

// Runs the registered benchmarks and then prints each case's ratio to its
// baseline, both measured in this run (the median of the repetitions, or the
// single run when there are none).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ratio.h"

namespace tolvane::bench {
namespace {

struct Goal {
  std::string name;
  std::string baseline;
  double maxRatio;
};

std::vector<Goal>& Goals() {
  static std::vector<Goal> goals;
  return goals;
}

// Keeps the time of every case while the console shows the runs as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = run.GetAdjustedRealTime();
      } else if (!medians_.count(name)) {
        singles_[name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    if (auto it = medians_.find(name); it != medians_.end()) return it->second;
    if (auto it = singles_.find(name); it != singles_.end()) return it->second;
    return -1;
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, double> singles_;
};

}  // namespace

RatioGoal::RatioGoal(std::string name, std::string baseline, double maxRatio) {
  Goals().push_back({std::move(name), std::move(baseline), maxRatio});
}

}  // namespace tolvane::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tolvane::bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-40s %-40s %8s %8s\n", "case", "baseline", "ratio", "goal");
  for (const auto& goal : tolvane::bench::Goals()) {
    const double t = reporter.Time(goal.name);
    const double b = reporter.Time(goal.baseline);
    if (t < 0 || b <= 0) continue;  // one of the two was not run
    const double ratio = t / b;
    if (goal.maxRatio <= 0) {
      std::printf("%-40s %-40s %8.2f %8s\n", goal.name.c_str(), goal.baseline.c_str(), ratio,
                  "info");
      continue;
    }
    std::printf("%-40s %-40s %8.2f %8.2f %s\n", goal.name.c_str(), goal.baseline.c_str(), ratio,
                goal.maxRatio, ratio <= goal.maxRatio ? "met" : "MISSED");
  }
  return 0;
}

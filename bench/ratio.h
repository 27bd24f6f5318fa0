#pragma once

#include <string>

// A benchmark case and the baseline it is compared with. The shared main
// prints the ratio of their median times after all cases have run.
namespace tolvane::bench {

// A goal of 0 or less shows the ratio for information only.
struct RatioGoal {
  RatioGoal(std::string name, std::string baseline, double maxRatio);
};

}  // namespace tolvane::bench

// Saving and opening an experiment against plain buffered I/O of the same bytes.
#include "ratio.h"

namespace {
const tolvane::bench::RatioGoal kSave("BM_SaveExperiment", "BM_SaveBaseline", 3.0);
const tolvane::bench::RatioGoal kOpen("BM_OpenExperiment", "BM_OpenBaseline", 3.0);
}  // namespace

// Saving an experiment against the same bytes written as durably, opening it
// against a plain read of them; the buffered write is shown for information.
#include "ratio.h"

namespace {
const tolvane::bench::RatioGoal kSave("BM_SaveExperiment", "BM_SaveDurableBaseline", 1.5);
const tolvane::bench::RatioGoal kSaveBuffered("BM_SaveExperiment", "BM_SaveBaseline", 0);
const tolvane::bench::RatioGoal kOpen("BM_OpenExperiment", "BM_OpenBaseline", 1.5);
}  // namespace

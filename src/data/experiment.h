#pragma once

// The experiment and its files: the stored records, the points, the
// experiment file, the text export and the safe whole-file reading and writing.
#include "data/experiment_file.h"  // IWYU pragma: export
#include "data/points.h"           // IWYU pragma: export
#include "data/records.h"          // IWYU pragma: export
#include "data/safe_file.h"        // IWYU pragma: export
#include "data/text_export.h"      // IWYU pragma: export

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/range_statistics.h"
#include "analysis/stability.h"

// The stability results and range statistics as text: the tab-separated
// tables that the program copies and saves and that tolvane-file prints,
// so that both give the same numbers, and the names of the choices.
namespace tolvane::analysis {

// "oadev", "adev", "mdev", "tdev" and "octave", "decade", "all".
std::string_view ShortName(DeviationKind kind);
std::string_view ShortName(TauSet set);
std::optional<DeviationKind> DeviationKindNamed(std::string_view name);
std::optional<TauSet> TauSetNamed(std::string_view name);
// "Overlapping Allan deviation", ...
std::string_view LongName(DeviationKind kind);

// The header "tau_s\tterms\tdeviation\tlower\tupper" and one line per
// factor: tau and the deviation with its bounds with %.6e, the terms as a
// whole number. Every line ends with a line feed. `decimals` other than 6
// gives the same table with fewer digits, for a screen whose tab stops hold
// the shorter numbers.
std::string StabilityTable(const std::vector<DeviationPoint>& points, int decimals = 6);

// "name\tvalue" lines for count, mean_hz, stddev_hz, min_hz, max_hz,
// peak_to_peak_hz, slope_hz_per_s and slope_uncertainty_hz_per_s, values with
// %.10g; a value that too few points leave undefined reads "nan".
std::string StatisticsTable(const RangeStatistics& statistics);

// The statistics for a person: one labelled line each, in hertz and hertz
// per second.
std::string StatisticsText(const RangeStatistics& statistics);

}  // namespace tolvane::analysis

#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "analysis/stability.h"
#include "data/experiment_file.h"

// The analysis commands of tolvane-file:
//   tolvane-file stats FILE.tvd [--from SECONDS] [--to SECONDS]
//   tolvane-file adev FILE.tvd [--kind oadev|adev|mdev|tdev]
//                    [--taus octave|decade|all] [--nominal HZ] [--remove-drift]
// Their calls are read before the file is opened, so that a wrong call is
// answered as one whatever the file.
namespace tolvane {

struct StatsCall {
  std::string File;
  std::optional<double> From;  // seconds; the range is closed
  std::optional<double> To;
};

struct AdevCall {
  std::string File;
  analysis::DeviationKind Kind = analysis::DeviationKind::Overlapping;
  analysis::TauSet Taus = analysis::TauSet::Octave;
  std::optional<double> Nominal;  // hertz
  bool RemoveDrift = false;
};

// `args` are the arguments after the command's name. Nothing, with *why set,
// when the call is wrong.
std::optional<StatsCall> ReadStatsCall(std::span<const std::string> args, std::string* why);
std::optional<AdevCall> ReadAdevCall(std::span<const std::string> args, std::string* why);

// "name<TAB>value" lines of the points in the range (see StatisticsTable);
// no points in it gives a count of 0 and "nan" for the rest.
void PrintStatistics(const ExperimentData& experiment, const StatsCall& call, std::ostream& out);

// The header and one line per tau; f0 is the nominal frequency when given,
// else the file's base frequency when it reads and is not zero, else the
// mean. Too few points give the header alone. Returns the result's notes for
// the error stream: the breaks found, or why there is nothing to show.
std::string PrintDeviations(const ExperimentData& experiment, const AdevCall& call,
                            std::ostream& out);

}  // namespace tolvane

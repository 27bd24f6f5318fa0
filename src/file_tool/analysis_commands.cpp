#include "file_tool/analysis_commands.h"

#include <cmath>

#include "analysis/range_statistics.h"
#include "analysis/stability_report.h"
#include "data/quantity_texts.h"
#include "units/decimal_text.h"

namespace tolvane {
namespace {

// Walks the options after the file's name; `take` answers each one and says
// whether it was known, reading its value through the function it is given.
template <typename Take>
bool ReadOptions(std::span<const std::string> args, std::string* why, Take take) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    const auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        *why = option + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (!take(option, value)) {
      if (why->empty()) {
        *why = (option.starts_with("-") ? "unknown option " : "unexpected argument ") + option;
      }
      return false;
    }
  }
  return true;
}

bool FileGiven(std::span<const std::string> args, std::string* why) {
  if (args.empty() || args[0].empty() || args[0].starts_with("--")) {
    *why = "no file given";
    return false;
  }
  return true;
}

}  // namespace

std::optional<StatsCall> ReadStatsCall(std::span<const std::string> args, std::string* why) {
  why->clear();
  if (!FileGiven(args, why)) return std::nullopt;
  StatsCall call{args[0], std::nullopt, std::nullopt};
  const bool read = ReadOptions(args, why, [&](const std::string& option, auto value) {
    std::optional<double>* target = option == "--from" ? &call.From
                                    : option == "--to" ? &call.To
                                                       : nullptr;
    if (target == nullptr) return false;
    const std::string* text = value();
    if (text == nullptr) return false;
    *target = ReadDecimal(*text);
    if (!*target) *why = option + " takes a number of seconds, not \"" + *text + "\"";
    return target->has_value();
  });
  if (!read) return std::nullopt;
  return call;
}

std::optional<AdevCall> ReadAdevCall(std::span<const std::string> args, std::string* why) {
  why->clear();
  if (!FileGiven(args, why)) return std::nullopt;
  AdevCall call;
  call.File = args[0];
  const bool read = ReadOptions(args, why, [&](const std::string& option, auto value) {
    if (option == "--remove-drift") {
      call.RemoveDrift = true;
      return true;
    }
    if (option != "--kind" && option != "--taus" && option != "--nominal") return false;
    const std::string* text = value();
    if (text == nullptr) return false;
    if (option == "--kind") {
      const auto kind = analysis::DeviationKindNamed(*text);
      if (kind) call.Kind = *kind;
      if (!kind) *why = "--kind is oadev, adev, mdev or tdev, not \"" + *text + "\"";
      return kind.has_value();
    }
    if (option == "--taus") {
      const auto taus = analysis::TauSetNamed(*text);
      if (taus) call.Taus = *taus;
      if (!taus) *why = "--taus is octave, decade or all, not \"" + *text + "\"";
      return taus.has_value();
    }
    const auto hertz = ReadDecimal(*text);
    if (!hertz || *hertz <= 0) {
      *why = "--nominal takes a frequency in hertz above zero, not \"" + *text + "\"";
      return false;
    }
    call.Nominal = hertz;
    return true;
  });
  if (!read) return std::nullopt;
  return call;
}

void PrintStatistics(const ExperimentData& experiment, const StatsCall& call, std::ostream& out) {
  const auto inside = analysis::PointsBetween(experiment.points.All(), call.From, call.To);
  const auto statistics = analysis::ComputeRangeStatistics(inside);
  if (statistics) {
    out << analysis::StatisticsTable(*statistics);
    return;
  }
  analysis::RangeStatistics none;
  none.Mean = none.Min = none.Max = none.PeakToPeak = NAN;
  out << analysis::StatisticsTable(none);
}

std::string PrintDeviations(const ExperimentData& experiment, const AdevCall& call,
                            std::ostream& out) {
  analysis::StabilityOptions options;
  options.Kind = call.Kind;
  options.Taus = call.Taus;
  options.Series.Nominal = call.Nominal;
  options.Series.RemoveDrift = call.RemoveDrift;
  double base = 0;
  if (ParseFrequency(experiment.settings.BaseFrequencyText, base)) {
    options.Series.BaseFrequency = base;
  }
  const auto result = analysis::ComputeStability(experiment.points.All(), options);
  const bool any = result && !result->Points.empty();
  out << analysis::StabilityTable(any ? result->Points : std::vector<analysis::DeviationPoint>{});
  if (!any) return "too few points for a stability analysis";
  if (result->Breaks == 0) return {};
  int skipped = 0;
  for (const auto& p : result->Points) skipped += p.SkippedTerms;
  return std::to_string(result->Breaks) + (result->Breaks == 1 ? " break" : " breaks") +
         " in the run: " + std::to_string(skipped) + " terms across left out";
}

}  // namespace tolvane

#include "analysis/stability_report.h"

#include <algorithm>
#include <cstdio>

namespace tolvane::analysis {
namespace {

struct KindName {
  DeviationKind kind;
  std::string_view shortName;
  std::string_view longName;
};
constexpr KindName kKinds[] = {
    {DeviationKind::Overlapping, "oadev", "Overlapping Allan deviation"},
    {DeviationKind::NonOverlapping, "adev", "Allan deviation"},
    {DeviationKind::Modified, "mdev", "Modified Allan deviation"},
    {DeviationKind::Time, "tdev", "Time deviation"},
};

struct SetName {
  TauSet set;
  std::string_view name;
};
constexpr SetName kSets[] = {
    {TauSet::Octave, "octave"}, {TauSet::Decade, "decade"}, {TauSet::All, "all"}};

std::string Printed(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Optional(const std::optional<double>& value, const char* format) {
  return value ? Printed(format, *value) : std::string("nan");
}

}  // namespace

std::string_view ShortName(DeviationKind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return k.shortName;
  }
  return {};
}

std::string_view LongName(DeviationKind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return k.longName;
  }
  return {};
}

std::string_view ShortName(TauSet set) {
  for (const SetName& s : kSets) {
    if (s.set == set) return s.name;
  }
  return {};
}

std::optional<DeviationKind> DeviationKindNamed(std::string_view name) {
  for (const KindName& k : kKinds) {
    if (k.shortName == name) return k.kind;
  }
  return std::nullopt;
}

std::optional<TauSet> TauSetNamed(std::string_view name) {
  for (const SetName& s : kSets) {
    if (s.name == name) return s.set;
  }
  return std::nullopt;
}

std::string StabilityTable(const std::vector<DeviationPoint>& points, int decimals) {
  const std::string format = "%." + std::to_string(std::clamp(decimals, 0, 17)) + "e";
  const char* f = format.c_str();
  std::string text = "tau_s\tterms\tdeviation\tlower\tupper\n";
  for (const DeviationPoint& p : points) {
    text += Printed(f, p.Tau) + '\t' + std::to_string(p.Terms) + '\t' + Printed(f, p.Deviation) +
            '\t' + Printed(f, p.Lower) + '\t' + Printed(f, p.Upper) + '\n';
  }
  return text;
}

std::string StatisticsTable(const RangeStatistics& s) {
  const char* f = "%.10g";
  std::string text;
  const auto line = [&text](std::string_view name, const std::string& value) {
    text.append(name).append("\t").append(value).append("\n");
  };
  line("count", std::to_string(s.Count));
  line("mean_hz", Printed(f, s.Mean));
  line("stddev_hz", Optional(s.StdDev, f));
  line("min_hz", Printed(f, s.Min));
  line("max_hz", Printed(f, s.Max));
  line("peak_to_peak_hz", Printed(f, s.PeakToPeak));
  line("slope_hz_per_s", Optional(s.Slope, f));
  line("slope_uncertainty_hz_per_s", Optional(s.SlopeUncertainty, f));
  return text;
}

std::string StatisticsText(const RangeStatistics& s) {
  const char* f = "%.10g";
  const auto undefined = std::string("not defined");
  const auto value = [&](const std::optional<double>& v, std::string_view unit) {
    return v ? Printed(f, *v) + std::string(unit) : undefined;
  };
  std::string text;
  text += "Points: " + std::to_string(s.Count) + "\n";
  text += "Mean: " + Printed(f, s.Mean) + " Hz\n";
  text += "Standard deviation: " + value(s.StdDev, " Hz") + "\n";
  text += "Minimum: " + Printed(f, s.Min) + " Hz\n";
  text += "Maximum: " + Printed(f, s.Max) + " Hz\n";
  text += "Peak to peak: " + Printed(f, s.PeakToPeak) + " Hz\n";
  text += "Slope: " + value(s.Slope, " Hz/s") + "\n";
  text += "Slope uncertainty: " + value(s.SlopeUncertainty, " Hz/s") + "\n";
  text += "Residual scatter: " + value(s.ResidualScatter, " Hz");
  return text;
}

}  // namespace tolvane::analysis

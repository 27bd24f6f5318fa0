#pragma once

#include <optional>
#include <span>
#include <vector>

#include "data/points.h"

// Frequency stability of a run: the overlapping and the non-overlapping Allan
// deviation, the modified Allan deviation and the time deviation of the
// fractional frequency, over phase made from it, with 68.3 % confidence
// bounds. Breaks in the recording are never bridged: every term that would
// reach across one is left out and counted.
namespace tolvane::analysis {

enum class DeviationKind {
  Overlapping,     // overlapping Allan deviation
  NonOverlapping,  // Allan deviation of adjacent, non-overlapping averages
  Modified,        // modified Allan deviation
  Time,            // time deviation, in seconds
};

// The averaging factors m (tau = m tau0) to work out.
enum class TauSet {
  Octave,  // 1, 2, 4, 8, ...
  Decade,  // 1, 2, 4, 10, 20, 40, 100, ...
  All,     // every factor
};

// The factors of a set, ascending, up to and including `maxFactor`.
std::vector<int> AveragingFactors(TauSet set, int maxFactor);

// The readings as fractional frequency y = (f - f0) / f0 at a nominal
// spacing tau0, and where the recording broke off.
struct FrequencySeries {
  std::vector<double> Y;
  double Tau0 = 1;
  double F0 = 0;
  // Indices i, ascending, with a break between reading i and reading i + 1.
  std::vector<int> BreakAfter;
};

struct SeriesOptions {
  // The nominal frequency f0 in hertz when the user gives one.
  std::optional<double> Nominal;
  // The experiment's base frequency: f0 when no nominal is given and it is
  // not zero; otherwise f0 is the mean of the readings.
  double BaseFrequency = 0;
  // Subtract the least-squares line of frequency against time first.
  bool RemoveDrift = false;
};

// Two neighbouring readings further apart than this many tau0 have a break
// between them (a pause of the run, or readings deleted).
constexpr double kBreakSpacing = 1.5;

// tau0 is the median spacing of the readings' times. Nothing when there are
// fewer than two readings, the times do not advance, f0 is zero or not finite.
std::optional<FrequencySeries> MakeFrequencySeries(std::span<const MeasurementPoint> points,
                                                   const SeriesOptions& options);

// One line of the result.
struct DeviationPoint {
  double Tau = 0;        // m tau0, seconds
  int Factor = 0;        // m
  int Terms = 0;         // the differences (or sums of them) that went in
  int SkippedTerms = 0;  // the ones left out because they reach across a break
  double Deviation = 0;  // fractional, or seconds for the time deviation
  double Edf = 0;        // equivalent degrees of freedom of the estimate
  double Lower = 0;      // 68.3 % confidence bounds of the deviation
  double Upper = 0;
};

// A series prepared once (phase and break counts) so that every deviation at
// every factor costs time linear in the number of readings.
class StabilityAnalysis {
 public:
  explicit StabilityAnalysis(const FrequencySeries& series);

  // The largest factor at which `kind` has at least two terms when nothing
  // is left out; 0 when there is none.
  int MaxFactor(DeviationKind kind) const;
  // Nothing when fewer than two terms remain at factor m.
  std::optional<DeviationPoint> At(DeviationKind kind, int m) const;
  // The factors of `set` that have at least two terms.
  std::vector<DeviationPoint> Compute(DeviationKind kind, TauSet set) const;

  int Count() const { return count_; }
  double Tau0() const { return tau0_; }
  int Breaks() const { return static_cast<int>(breaks_.back()); }

 private:
  // Breaks between readings a and b (indices, a <= b): breaks_[b] - breaks_[a].
  bool Spans(int first, int last) const { return breaks_[last] != breaks_[first]; }
  void Bounds(DeviationKind kind, DeviationPoint& point) const;

  int count_ = 0;
  double tau0_ = 1;
  // Phase in units of tau0: phase_[k] = sum of (y - mean y) over the first k
  // readings, so phase_ has Count() + 1 values. The mean is taken out only to
  // keep the numbers small; the deviations do not depend on it.
  std::vector<double> phase_;
  // breaks_[i]: the breaks between reading 0 and reading i.
  std::vector<int> breaks_;
};

// The equivalent degrees of freedom of an overlapping Allan variance over
// `phasePoints` phase values at factor m, in its white-frequency form.
double WhiteFrequencyEdf(double phasePoints, double m);

struct StabilityOptions {
  DeviationKind Kind = DeviationKind::Overlapping;
  TauSet Taus = TauSet::Octave;
  SeriesOptions Series;
};

struct StabilityResult {
  double Tau0 = 0;
  double F0 = 0;
  int Breaks = 0;
  std::vector<DeviationPoint> Points;
};

// The whole analysis of a run's readings; nothing when MakeFrequencySeries
// gives nothing.
std::optional<StabilityResult> ComputeStability(std::span<const MeasurementPoint> points,
                                                const StabilityOptions& options);

}  // namespace tolvane::analysis

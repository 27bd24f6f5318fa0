#pragma once

// The damping of the meter's readings: a first-order exponential filter,
//   FilteredFrequency := DampingFactor x FilteredFrequency + InputWeight x reading.
// Its state is never reset: it carries from one run to the next, and readings
// taken while paused or watching pass through it too.
namespace tolvane {

class DampingFilter {
 public:
  // The weights for a measurement period and a damping time constant, both
  // in seconds: DampingFactor is exp(-period / damping) when damping > 0 and
  // 0 otherwise; InputWeight is 1 - DampingFactor.
  void SetWeights(double period, double damping);
  // One reading in hertz; answers the damped frequency.
  double Step(double reading);

  double FilteredFrequency() const { return filtered_; }
  double DampingFactor() const { return factor_; }
  double InputWeight() const { return weight_; }

 private:
  double filtered_ = 0;  // nothing before the first reading
  double factor_ = 0;
  double weight_ = 1;
};

}  // namespace tolvane

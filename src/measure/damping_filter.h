#pragma once

#include "units/real48.h"

// The damping of the meter's readings: a first-order exponential filter,
//   FilteredFrequency := DampingFactor x FilteredFrequency + InputWeight x reading.
// Its three values are 6-byte reals, stored back in that form after every
// step as the recorded frequencies always were; the arithmetic is done in
// double. The state is never reset: it carries from one run to the next, and
// readings taken while paused or watching pass through it too.
namespace tolvane {

class DampingFilter {
 public:
  // The weights for a measurement period and a damping time constant, both
  // in seconds: DampingFactor is exp(-period / damping) when damping > 0 and
  // 0 otherwise; InputWeight is 1 - DampingFactor.
  void SetWeights(double period, double damping);
  // One reading in hertz; answers the damped frequency.
  double Step(double reading);

  double FilteredFrequency() const { return filtered_.ToDouble(); }
  double DampingFactor() const { return factor_.ToDouble(); }
  double InputWeight() const { return weight_.ToDouble(); }

 private:
  Real48 filtered_;  // zero before the first reading
  Real48 factor_;
  Real48 weight_{1.0};
};

}  // namespace tolvane

#include "measure/damping_filter.h"

#include <cmath>

namespace tolvane {

void DampingFilter::SetWeights(double period, double damping) {
  factor_ = damping > 0 ? std::exp(-period / damping) : 0.0;
  weight_ = 1.0 - factor_;
}

double DampingFilter::Step(double reading) {
  filtered_ = factor_ * filtered_ + weight_ * reading;
  return filtered_;
}

}  // namespace tolvane

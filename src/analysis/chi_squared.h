#pragma once

// The chi-squared distribution, for the confidence bounds of the stability
// deviations: the regularized incomplete gamma functions and the inverse of
// the distribution function, for any positive (not only whole) number of
// degrees of freedom.
namespace tolvane::analysis {

// P(a, x) = γ(a, x) / Γ(a), for a > 0 and x >= 0; not a number outside that.
double RegularizedGammaP(double a, double x);
// Q(a, x) = 1 - P(a, x), worked out without the cancellation of 1 - P.
double RegularizedGammaQ(double a, double x);

// The probability that a chi-squared variable with `dof` degrees of freedom
// is at most `x`.
double ChiSquaredCdf(double x, double dof);
// The `x` at which ChiSquaredCdf(x, dof) = p, for 0 < p < 1 and dof > 0; not a
// number outside that.
double ChiSquaredQuantile(double p, double dof);

}  // namespace tolvane::analysis

#include "analysis/chi_squared.h"

#include <cmath>
#include <limits>

namespace tolvane::analysis {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEpsilon = 1e-15;
constexpr double kTiny = 1e-300;
constexpr int kMaxIterations = 100000;

// x^a e^-x / Γ(a), the factor in front of both expansions, taken through
// logarithms so that large `a` neither overflows nor underflows early.
double Prefactor(double a, double x) { return std::exp(a * std::log(x) - x - std::lgamma(a)); }

// P(a, x) by its power series; converges fast for x < a + 1.
double SeriesP(double a, double x) {
  double term = 1.0 / a;
  double sum = term;
  for (int n = 1; n < kMaxIterations; ++n) {
    term *= x / (a + n);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * kEpsilon) break;
  }
  return sum * Prefactor(a, x);
}

// Q(a, x) by its continued fraction (modified Lentz); converges fast for
// x >= a + 1.
double ContinuedFractionQ(double a, double x) {
  double b = x + 1.0 - a;
  double c = 1.0 / kTiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < kMaxIterations; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1.0) < kEpsilon) break;
  }
  return h * Prefactor(a, x);
}

// The standard normal quantile to about 5e-4 (a rational approximation), only
// as the starting point of the chi-squared search.
double RoughNormalQuantile(double p) {
  const double q = p < 0.5 ? p : 1.0 - p;
  const double t = std::sqrt(-2.0 * std::log(q));
  const double z = t - (2.515517 + t * (0.802853 + t * 0.010328)) /
                           (1.0 + t * (1.432788 + t * (0.189269 + t * 0.001308)));
  return p < 0.5 ? -z : z;
}

}  // namespace

double RegularizedGammaP(double a, double x) {
  if (!(a > 0) || !(x >= 0) || std::isinf(a)) return kNaN;
  if (x == 0) return 0.0;
  if (std::isinf(x)) return 1.0;
  return x < a + 1.0 ? SeriesP(a, x) : 1.0 - ContinuedFractionQ(a, x);
}

double RegularizedGammaQ(double a, double x) {
  if (!(a > 0) || !(x >= 0) || std::isinf(a)) return kNaN;
  if (x == 0) return 1.0;
  if (std::isinf(x)) return 0.0;
  return x < a + 1.0 ? 1.0 - SeriesP(a, x) : ContinuedFractionQ(a, x);
}

double ChiSquaredCdf(double x, double dof) {
  if (x <= 0 && dof > 0) return 0.0;
  return RegularizedGammaP(dof / 2.0, x / 2.0);
}

double ChiSquaredQuantile(double p, double dof) {
  if (!(p > 0 && p < 1) || !(dof > 0) || std::isinf(dof)) return kNaN;
  const double a = dof / 2.0;
  // The distribution function of x/2 is P(a, .); search for y = x/2 with
  // Newton steps kept inside a bracket that bisection shrinks when a step
  // would leave it.
  const double z = RoughNormalQuantile(p);
  const double h = 2.0 / (9.0 * dof);
  double y = dof * std::pow(std::fmax(1.0 - h + z * std::sqrt(h), 0.05), 3) / 2.0;
  double low = 0.0;
  double high = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 500; ++i) {
    // Above the median the upper tail is compared, so that a p near 1 keeps
    // its digits (1 - p is exact there).
    const double error =
        p <= 0.5 ? RegularizedGammaP(a, y) - p : (1.0 - p) - RegularizedGammaQ(a, y);
    if (error == 0) break;
    if (error < 0) {
      low = y;
    } else {
      high = y;
    }
    // The density of y: y^(a-1) e^-y / Γ(a).
    const double density = Prefactor(a, y) / y;
    double next = density > 0 ? y - error / density : kNaN;
    if (!(next > low && next < high)) next = std::isinf(high) ? 2.0 * y + 1.0 : (low + high) / 2.0;
    if (std::fabs(next - y) <= 1e-14 * y) {
      y = next;
      break;
    }
    y = next;
  }
  return 2.0 * y;
}

}  // namespace tolvane::analysis

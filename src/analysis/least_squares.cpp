#include "analysis/least_squares.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "units/quantity.h"

namespace tolvane {

LeastSquaresSums SumRange(std::span<const MeasurementPoint> points, int lo, int hi) {
  LeastSquaresSums s;
  const double firstTime = points[static_cast<std::size_t>(lo)].Time.ToDouble();
  for (int i = lo; i <= hi; ++i) {
    const MeasurementPoint& p = points[static_cast<std::size_t>(i)];
    const double t = p.Time.ToDouble();
    const double f = p.Frequency.ToDouble();
    s.Stt += t * t;
    s.St += t;
    s.S1 += 1;
    s.Sft += f * t;
    s.Sf += f;
    if (t != firstTime) s.EqualTimes = false;
  }
  return s;
}

std::optional<FittedLine> SolveNormalEquations(const LeastSquaresSums& s) {
  // Rows and columns counted from 1 as in the normal equations:
  // row 1 = (Stt, St, Sft), row 2 = (St, S1, Sf).
  double m[3][4] = {{}, {0, s.Stt, s.St, s.Sft}, {0, s.St, s.S1, s.Sf}};
  for (int k = 1; k <= 2; ++k) {
    double v = 0;
    int p = k;
    for (int r = k; r <= 2; ++r) {
      // On equal magnitudes the later row wins.
      if (std::fabs(m[r][k]) >= std::fabs(v)) {
        v = m[r][k];
        p = r;
      }
    }
    if (v == 0) return std::nullopt;
    // The pivot row changes places with row k; then row k is divided by the
    // pivot and the other row cleared with it. The division is done as such:
    // subtracting (v - 1) / v times the row instead would lose most digits
    // with pivots as large as the sum of squared times of a long run.
    m[p][k] = m[k][k];
    m[k][k] = v;
    for (int c = k + 1; c <= 3; ++c) {
      std::swap(m[p][c], m[k][c]);
      const double q = m[k][c] / v;
      for (int r = 1; r <= 2; ++r) {
        if (r == k) {
          m[r][c] = q;
        } else {
          m[r][c] -= m[r][k] * q;
        }
      }
    }
  }
  return FittedLine{m[1][3], m[2][3]};
}

std::optional<SlopeResult> FitSlope(std::span<const MeasurementPoint> points, int first,
                                    int second) {
  if (first == second) return std::nullopt;
  const int lo = std::min(first, second);
  const int hi = std::max(first, second);
  const LeastSquaresSums sums = SumRange(points, lo, hi);
  if (sums.EqualTimes) return std::nullopt;
  const std::optional<FittedLine> line = SolveNormalEquations(sums);
  if (!line) return std::nullopt;
  return SlopeResult{line->Slope, sums.Sf / sums.S1, sums.St / sums.S1};
}

std::string SlopeResultText(const SlopeResult& r) {
  return FormatNumber(r.Slope, 0, 3) + " Hz/s   " + FormatNumber(r.MeanFrequency / 1000000, 0, 6) +
         " MHz   " + FormatNumber(r.MeanTime, 0, 1) + " s";
}

}  // namespace tolvane

#pragma once

#include <optional>
#include <span>
#include <string>

#include "data/points.h"

// The straight line f = a t + b fitted by least squares to a run of recorded
// points, as the slope analysis shows it.
namespace tolvane {

// The sums of the normal equations over the points of one range, times in
// seconds and frequencies in hertz as measured.
struct LeastSquaresSums {
  double Stt = 0;          // sum of t squared
  double St = 0;           // sum of t
  double S1 = 0;           // number of points
  double Sft = 0;          // sum of f times t
  double Sf = 0;           // sum of f
  bool EqualTimes = true;  // every time of the range is the same
};

// Sums over the points `lo` to `hi`, both included (lo <= hi).
LeastSquaresSums SumRange(std::span<const MeasurementPoint> points, int lo, int hi);

struct FittedLine {
  double Slope = 0;      // hertz per second
  double Intercept = 0;  // hertz at time 0
};

// Solves the two normal equations by Gauss-Jordan elimination with partial
// pivoting. Nothing when a pivot is exactly zero.
std::optional<FittedLine> SolveNormalEquations(const LeastSquaresSums& sums);

struct SlopeResult {
  double Slope = 0;          // hertz per second
  double MeanFrequency = 0;  // hertz, base frequency not subtracted
  double MeanTime = 0;       // seconds
};

// The fit over the points from `first` to `second` in either order. Nothing
// when both are the same point or every time of the range is the same: such
// a range has no slope (rounding could otherwise leave a tiny pivot and a
// meaningless huge slope).
std::optional<SlopeResult> FitSlope(std::span<const MeasurementPoint> points, int first,
                                    int second);

// "2.500 Hz/s   10.000125 MHz   30.0 s": the slope, the mean frequency in
// MHz and the mean time in seconds, whatever units the axes show.
std::string SlopeResultText(const SlopeResult& result);

}  // namespace tolvane

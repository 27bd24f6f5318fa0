#include "print/report.h"

#include <cmath>
#include <filesystem>

#include "print/report_font.h"

namespace tolvane {

namespace {

using platform::DeviceContext;
using platform::Rect;

// Printer coordinates are held within what a 16-bit drawing coordinate takes,
// so that a far-off point or an odd page setup cannot overflow.
constexpr double kCoordinateLimit = 32000;

constexpr platform::Colour kBlack = 0x000000;

// nearest(v): rounded to the nearest integer, halves to the even neighbour,
// and held within the coordinate limit (a value that is not a number gives 0).
int Nearest(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);
  if (rounded < -kCoordinateLimit) return -static_cast<int>(kCoordinateLimit);
  if (rounded > kCoordinateLimit) return static_cast<int>(kCoordinateLimit);
  return static_cast<int>(rounded);
}

void Line(DeviceContext& dc, int x0, int y0, int x1, int y1) {
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

// The first nearest(origin + i * step), i = 1, 2, 3 ..., beyond `limit`: where
// the ticks counted from a zero line start. The search is bounded, as an odd
// page setup can give a step of no length.
int FirstBeyond(int origin, double step, int limit) {
  if (!(step > 0)) return limit;
  for (int i = 1; i <= 1000; ++i) {
    const int value = Nearest(origin + i * step);
    if (value > limit) return value;
  }
  return limit;
}

void DrawFrameAndTicks(DeviceContext& dc, const ReportFrame& f, const ReportContent& content) {
  const int width = f.R - f.L;
  const int height = f.B - f.T;
  const int tx = width / 160;
  const int ty = height / 240;
  const double sx = width / 10.0;
  const double sy = height / 20.0;

  dc.Rectangle({f.L, f.T, f.R, f.B});
  const int band = f.T + height / 12;
  Line(dc, f.L, band, f.R, band);
  Line(dc, f.R, f.Ym, f.L, f.Ym);

  const double tmin = content.TimeScale.Min;
  const double tmax = content.TimeScale.Max;
  const double fmin = content.FrequencyScale.Min;
  const double fmax = content.FrequencyScale.Max;
  const bool frequencyZero = fmin * fmax < 0;
  const bool timeZero = tmin * tmax < 0;

  int gx = f.R;
  int gy = f.B;
  int yz = 0;
  int xz = 0;
  if (frequencyZero) {
    yz = Nearest(f.B + std::nearbyint(fmin * 0.5 * height / (fmax - fmin)));
    Line(dc, f.L, yz, f.R, yz);
    gy = FirstBeyond(yz, sy, f.B);
  }
  if (timeZero) {
    xz = Nearest(f.L - std::nearbyint(tmin * width / (tmax - tmin)));
    Line(dc, xz, f.B, xz, f.Ym);
    gx = FirstBeyond(xz, sx, f.R);
  }

  const auto x = [&](int i) { return gx - Nearest(i * sx); };
  for (int i = 1; i <= 10; ++i) Line(dc, x(i), f.Ym, x(i), f.Ym + ty);
  for (int i = 10; i >= 1; --i) Line(dc, x(i), f.B, x(i), f.B - ty);
  if (frequencyZero) {
    for (int i = 1; i <= 10; ++i) Line(dc, x(i), yz - ty, x(i), yz + ty);
  }

  const auto y = [&](int j) { return gy - Nearest(j * sy); };
  for (int j = 1; j <= 10; ++j) Line(dc, f.L, y(j), f.L + tx, y(j));
  for (int j = 10; j >= 1; --j) Line(dc, f.R, y(j), f.R - tx, y(j));
  if (timeZero) {
    for (int j = 1; j <= 10; ++j) Line(dc, xz - tx, y(j), xz + tx, y(j));
  }
}

void DrawTitle(DeviceContext& dc, const ReportFrame& f) {
  const int bottom = f.T + (f.B - f.T) / 12;
  // Centred vertically: the line starts half the spare height down the band.
  const int top = f.T + (bottom - f.T - dc.TextHeight()) / 2;
  dc.DrawText({f.L, top, f.R, bottom}, kReportTitle, platform::TextAlign::Centre);
}

// Left-aligned from the top of `block`, lines broken only at line ends, tabs
// advancing to the next multiple of ten average character widths from the
// block's left edge, and everything cut off at the block's edges. The average
// character width is that of an "x", as the window system defines it.
void DrawTextBlock(DeviceContext& dc, const Rect& block, std::string_view text) {
  const int lineHeight = dc.TextHeight();
  const int tabStop = 10 * dc.TextExtent("x").width;
  int top = block.top;
  std::size_t start = 0;
  while (start < text.size() && top < block.bottom) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;

    int offset = 0;
    std::size_t from = 0;
    while (from <= line.size()) {
      std::size_t tab = line.find('\t', from);
      if (tab == std::string_view::npos) tab = line.size();
      const std::string_view piece = line.substr(from, tab - from);
      if (!piece.empty() && block.left + offset < block.right) {
        dc.DrawText({block.left + offset, top, block.right, block.bottom}, piece,
                    platform::TextAlign::Left);
      }
      if (tab == line.size()) break;
      offset += dc.TextExtent(piece).width;
      offset = tabStop > 0 ? (offset / tabStop + 1) * tabStop : offset;
      from = tab + 1;
    }
    top += lineHeight > 0 ? lineHeight : 1;
  }
}

void DrawCurve(DeviceContext& dc, const ReportFrame& f, const ReportContent& content) {
  const double tmin = content.TimeScale.Min;
  const double fmin = content.FrequencyScale.Min;
  const double xs = (f.R - f.L) / (content.TimeScale.Max - tmin);
  const double ys = 0.5 * (f.B - f.T) / (content.FrequencyScale.Max - fmin);
  dc.IntersectClipRect({f.L, f.Ym, f.R, f.B});
  dc.SelectPen({platform::PenStyle::Solid, 1, content.Common.ReportLineColour.Get()});
  bool first = true;
  for (const MeasurementPoint& point : content.Points) {
    const double t = point.Time.ToDouble();
    const double frequency = point.Frequency.ToDouble();
    const int px = Nearest(f.L + std::nearbyint(xs * (t - tmin)));
    const int py = Nearest(f.B - std::nearbyint(ys * ((frequency - content.BaseFrequency) - fmin)));
    if (first) {
      dc.MoveTo(px, py);
      first = false;
    } else {
      dc.LineTo(px, py);
    }
  }
}

}  // namespace

ReportContent ReportContentOf(const Experiment& experiment, const CommonSettings& common) {
  ReportContent content;
  content.Settings = experiment.Settings();
  content.Common = common;
  content.TimeScale = experiment.TimeScale();
  content.FrequencyScale = experiment.FrequencyScale();
  content.BaseFrequency = experiment.BaseFrequency();
  const std::span<const MeasurementPoint> points = experiment.Points().All();
  content.Points.assign(points.begin(), points.end());
  content.FileTitle = experiment.FileTitle();
  content.Untitled = experiment.IsUntitled();
  return content;
}

ReportFrame ComputeReportFrame(const CommonSettings& common, int pixelsPerInchX,
                               int pixelsPerInchY) {
  const double px = pixelsPerInchX / 2.54;
  const double py = pixelsPerInchY / 2.54;
  const double ml = common.MarginLeft.ToDouble();
  const double mt = common.MarginTop.ToDouble();
  const double w = common.FrameWidth.ToDouble();
  const double h = common.FrameHeight.ToDouble();
  ReportFrame frame;
  frame.L = Nearest(ml * px);
  frame.R = Nearest((ml + w) * px);
  frame.T = Nearest(mt * py);
  frame.B = Nearest((mt + h) * py);
  frame.Ym = (frame.T + frame.B) / 2;
  return frame;
}

platform::Font ReportFontFor(const LogFont& stored, int pixelsPerInchY) {
  platform::Font font = ToFont(stored);
  font.height = Nearest(static_cast<double>(font.height) * pixelsPerInchY / 100.0);
  return font;
}

std::string ReportText(const ReportContent& content) {
  const MeasurementSettings& s = content.Settings;
  std::string text = "File:\t\t";
  if (!content.Untitled) {
    text += std::filesystem::path(content.FileTitle).filename().string();
  }
  text += "\r\n";
  text += s.Description.View();
  text += "\r\n";
  text += "Base frequency: ";
  text += s.BaseFrequencyText.View();
  text += "\r\n";
  text += "Constant time of damping: " + FormatNumber(content.Common.Damping.ToDouble(), 0, 2) +
          "s\r\n";
  text += "Period: " + FormatNumber(s.Period.ToDouble(), 0, 2) + "s\r\n";
  text += "Time axis: \t";
  text += s.TimeTexts.MinText.View();
  text += " .. ";
  text += s.TimeTexts.MaxText.View();
  text += "\r\n";
  text += "Frequency axis: \t";
  text += s.FrequencyTexts.MinText.View();
  text += " .. ";
  text += s.FrequencyTexts.MaxText.View();
  text += "\r\n";
  return text;
}

void DrawReport(DeviceContext& dc, const ReportContent& content, platform::PrintRange range) {
  const platform::Font font = ReportFontFor(content.Common.ReportFont, dc.PixelsPerInchY());
  const ReportFrame frame =
      ComputeReportFrame(content.Common, dc.PixelsPerInchX(), dc.PixelsPerInchY());
  if (range == platform::PrintRange::All) {
    dc.SelectPen({platform::PenStyle::Solid, 1, kBlack});
    DrawFrameAndTicks(dc, frame, content);

    dc.SelectFont(font);
    DrawTitle(dc, frame);
    const int width = frame.R - frame.L;
    const Rect block{frame.L + width / 24, frame.T + (frame.B - frame.T) / 10, frame.R - width / 24,
                     frame.Ym};
    DrawTextBlock(dc, block, ReportText(content));
  }
  DrawCurve(dc, frame, content);
}

}  // namespace tolvane

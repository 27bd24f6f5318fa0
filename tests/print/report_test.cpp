#include "print/report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "data/records.h"
#include "print/report_font.h"
#include "support/axis_builder.h"
#include "support/recording_context.h"

namespace tolvane {
namespace {

using platform::PrintRange;
using platform::Rect;
using testing::Op;
using testing::RecordedCall;
using testing::RecordingContext;
using testing::Texts;

// The default page setup on a 300 ppi printer: the frame, the band's lower
// edge and the middle line.
constexpr int kL = 236, kT = 118, kR = 2126, kB = 2953, kYm = 1535, kBand = 354;
constexpr platform::Colour kLineColour = 0xFF0000;  // blue, unlike the black of the frame

// The default common settings with a curve colour of their own.
CommonSettings Common() {
  CommonSettings common = DefaultCommonSettings();
  common.ReportLineColour = kLineColour;
  return common;
}

struct Line {
  platform::Point from;
  platform::Point to;
  friend bool operator==(const Line&, const Line&) = default;
};

std::ostream& operator<<(std::ostream& out, const Line& l) {
  return out << "(" << l.from.x << "," << l.from.y << ")-(" << l.to.x << "," << l.to.y << ")";
}

class ReportTest : public ::testing::Test {
 protected:
  ReportTest() : dc({2480, 3508}) {
    dc.PixelsPerInch = 300;
    dc.CharWidth = 15;
    dc.LineHeight = 40;
  }

  void Draw(PrintRange range = PrintRange::All) {
    DrawReport(dc, ReportContentOf(experiment, common), range);
  }
  void SetAxes(const AxisTexts& time, const AxisTexts& frequency) {
    ASSERT_TRUE(experiment.SetTimeTexts(time));
    ASSERT_TRUE(experiment.SetFrequencyTexts(frequency));
  }
  std::string Text() const { return ReportText(ReportContentOf(experiment, common)); }

  // The black lines: frame, band, middle, zero lines and ticks.
  std::vector<Line> BlackLines() const {
    std::vector<Line> lines;
    for (const RecordedCall& call : dc.CallsOf(Op::LineTo)) {
      if (call.state.pen.colour == 0x000000) lines.push_back({call.from, call.point});
    }
    return lines;
  }
  bool HasLine(Line line) const {
    for (const Line& l : BlackLines()) {
      if (l == line) return true;
    }
    return false;
  }
  std::vector<RecordedCall> DrawnTexts() const { return dc.CallsOf(Op::DrawText); }

  RecordingContext dc;
  Experiment experiment;  // the default settings, untitled, no points
  CommonSettings common = Common();
};

TEST(ReportFont, HeightFollowsThePrinterResolution) {
  struct Case {
    int stored;
    int ppi;
    int printed;
  } cases[] = {
      {12, 300, 36},   {12, 600, 72},
      {-16, 300, -48}, {15, 150, 22},  // 22.5: halves go to the even neighbour
      {0, 300, 0},
  };
  for (const Case& c : cases) {
    LogFont stored = DefaultCommonSettings().ReportFont;
    stored.Height = static_cast<std::int16_t>(c.stored);
    stored.Weight = 700;
    const platform::Font font = ReportFontFor(stored, c.ppi);
    EXPECT_EQ(font.height, c.printed) << c.stored << " at " << c.ppi;
    // Everything else as stored.
    platform::Font expected = ToFont(stored);
    expected.height = c.printed;
    EXPECT_EQ(font, expected);
  }
}

TEST(ReportFont, RecordRoundTripsThroughTheLayersFont) {
  LogFont record = DefaultCommonSettings().ReportFont;
  record.Height = -21;
  record.Weight = 700;
  record.Italic = 1;
  record.CharSet = 238;
  record.PitchAndFamily = 18;
  const platform::Font font = ToFont(record);
  EXPECT_EQ(font.faceName, "Times New Roman");
  EXPECT_EQ(font.height, -21);
  EXPECT_TRUE(font.italic);
  const LogFont back = ToLogFont(font);
  EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);

  platform::Font longName = font;
  longName.faceName = std::string(40, 'A');
  EXPECT_EQ(ToLogFont(longName).FaceName.Str(), std::string(31, 'A'));
}

TEST_F(ReportTest, FontOfStoredHeight12Is36PixelsAt300Ppi) {
  Draw();
  const std::vector<RecordedCall> fonts = dc.CallsOf(Op::SelectFont);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].state.font->height, 36);
  EXPECT_EQ(fonts[0].state.font->faceName, "Times New Roman");
  // The title and the text are drawn in it, in the default text colour.
  for (const RecordedCall& text : DrawnTexts()) {
    EXPECT_EQ(text.state.font->height, 36);
    EXPECT_EQ(text.state.textColour, 0x000000u);
  }
}

TEST_F(ReportTest, FrameBandAndMiddleLineFromThePageSetup) {
  EXPECT_EQ(ComputeReportFrame(common, 300, 300), (ReportFrame{kL, kT, kR, kB, kYm}));
  Draw();
  const std::vector<RecordedCall> frames = dc.CallsOf(Op::Rectangle);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].rect, (Rect{kL, kT, kR, kB}));
  EXPECT_EQ(frames[0].state.pen, (platform::Pen{platform::PenStyle::Solid, 1, 0x000000}));
  EXPECT_FALSE(frames[0].state.brush.hollow);  // filled white
  EXPECT_EQ(frames[0].state.brush.colour, 0xFFFFFFu);
  const std::vector<Line> lines = BlackLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], (Line{{kL, kBand}, {kR, kBand}}));
  EXPECT_EQ(lines[1], (Line{{kR, kYm}, {kL, kYm}}));

  // Another page setup: 10 x 12 cm from the corner of the printable area, on
  // a printer of 600 by 300 ppi.
  common.FrameWidth = Real48(10.0);
  common.FrameHeight = Real48(12.0);
  common.MarginLeft = Real48(0.0);
  common.MarginTop = Real48(0.5);
  EXPECT_EQ(ComputeReportFrame(common, 600, 300), (ReportFrame{0, 59, 2362, 1476, 767}));
}

// The ticks and zero lines for axes that do or do not include zero.
struct TickCase {
  const char* name;
  AxisTexts time;
  AxisTexts frequency;
  std::optional<int> timeZeroX;       // the vertical zero line
  std::optional<int> frequencyZeroY;  // the horizontal zero line
  std::vector<int> tickX;             // x(1) to x(10)
  std::vector<int> tickY;             // y(1) to y(10)
};

void PrintTo(const TickCase& c, std::ostream* out) { *out << c.name; }

class ReportTicksTest : public ReportTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(ReportTicksTest, TicksCountFromTheZeroLinesOrTheRightAndBottomEdges) {
  const TickCase& c = GetParam();
  SetAxes(c.time, c.frequency);
  Draw();
  const std::vector<Line> lines = BlackLines();
  constexpr int tx = 11, ty = 11;  // (R - L) div 160, (B - T) div 240

  // Band and middle line, then the zero lines, then the ticks.
  std::vector<Line> expected = {{{kL, kBand}, {kR, kBand}}, {{kR, kYm}, {kL, kYm}}};
  if (c.frequencyZeroY) expected.push_back({{kL, *c.frequencyZeroY}, {kR, *c.frequencyZeroY}});
  if (c.timeZeroX) expected.push_back({{*c.timeZeroX, kB}, {*c.timeZeroX, kYm}});
  for (int i = 0; i < 10; ++i) expected.push_back({{c.tickX[i], kYm}, {c.tickX[i], kYm + ty}});
  for (int i = 9; i >= 0; --i) expected.push_back({{c.tickX[i], kB}, {c.tickX[i], kB - ty}});
  if (c.frequencyZeroY) {
    const int yz = *c.frequencyZeroY;
    for (int i = 0; i < 10; ++i) expected.push_back({{c.tickX[i], yz - ty}, {c.tickX[i], yz + ty}});
  }
  for (int j = 0; j < 10; ++j) expected.push_back({{kL, c.tickY[j]}, {kL + tx, c.tickY[j]}});
  for (int j = 9; j >= 0; --j) expected.push_back({{kR, c.tickY[j]}, {kR - tx, c.tickY[j]}});
  if (c.timeZeroX) {
    const int xz = *c.timeZeroX;
    for (int j = 0; j < 10; ++j) expected.push_back({{xz - tx, c.tickY[j]}, {xz + tx, c.tickY[j]}});
  }
  EXPECT_EQ(lines, expected) << dc.Transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Axes, ReportTicksTest,
    ::testing::Values(
        // Neither axis includes zero (a limit of 0 does not count): ticks on
        // tenths of the graph from the right and bottom edges.
        TickCase{"Defaults",
                 Texts("0", "100 s"),
                 Texts("0", "20 MHz"),
                 std::nullopt,
                 std::nullopt,
                 {1937, 1748, 1559, 1370, 1181, 992, 803, 614, 425, 236},
                 {2811, 2669, 2528, 2386, 2244, 2103, 1961, 1819, 1677, 1535}},
        // -10 s to 10 s: the zero line in the middle, ticks 10 % of the width
        // apart counted from it; the frequency axis 10 to 20 MHz has no zero
        // line and its ticks start at the bottom edge, (B - T) / 20 apart.
        TickCase{"TimeIncludesZero",
                 Texts("-10", "10 s"),
                 Texts("10", "20 MHz"),
                 1181,
                 std::nullopt,
                 {2126, 1937, 1748, 1559, 1370, 1181, 992, 803, 614, 425},
                 {2811, 2669, 2528, 2386, 2244, 2103, 1961, 1819, 1677, 1535}},
        // -10 MHz to 10 MHz: the horizontal zero line at a quarter of the
        // graph half's height above the bottom, the ticks counted from it.
        TickCase{"FrequencyIncludesZero",
                 Texts("0", "100 s"),
                 Texts("-10", "10 MHz"),
                 std::nullopt,
                 2244,
                 {1937, 1748, 1559, 1370, 1181, 992, 803, 614, 425, 236},
                 {2952, 2810, 2669, 2527, 2385, 2244, 2102, 1960, 1818, 1676}}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

TEST_F(ReportTest, TitleIsCentredInTheBand) {
  Draw();
  const std::vector<RecordedCall> texts = DrawnTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].text, "Tolvane");
  EXPECT_EQ(texts[0].align, platform::TextAlign::Centre);
  // The band is 236 pixels high and a line 40: 98 pixels above the line.
  EXPECT_EQ(texts[0].rect, (Rect{kL, kT + 98, kR, kBand}));
}

TEST_F(ReportTest, TextBlockWithTabStopsEveryTenCharacters) {
  experiment.SetDescription("Sample A\r\nCooled to 4 K");
  common.Damping = Real48(2.5);
  EXPECT_EQ(Text(),
            "File:\t\t\r\n"
            "Sample A\r\nCooled to 4 K\r\n"
            "Base frequency: 0 Hz\r\n"
            "Constant time of damping: 2.50s\r\n"
            "Period: 1.00s\r\n"
            "Time axis: \t0 .. 100 s\r\n"
            "Frequency axis: \t0 .. 20 MHz\r\n");

  Draw();
  // The block from (L + (R - L) div 24, T + (B - T) div 10) to
  // (R - (R - L) div 24, Ym); a tab stop every 10 x 15 pixels.
  const int left = 314, top = 401, right = 2048;
  struct Piece {
    int x;
    int line;
    std::string text;
  };
  const std::vector<Piece> expected = {
      {left, 0, "File:"},
      {left, 1, "Sample A"},
      {left, 2, "Cooled to 4 K"},
      {left, 3, "Base frequency: 0 Hz"},
      {left, 4, "Constant time of damping: 2.50s"},
      {left, 5, "Period: 1.00s"},
      {left, 6, "Time axis: "},
      {left + 300, 6, "0 .. 100 s"},  // 165 pixels of label: the stop at 300
      {left, 7, "Frequency axis: "},
      {left + 300, 7, "0 .. 20 MHz"},
  };
  std::vector<RecordedCall> texts = DrawnTexts();
  ASSERT_EQ(texts.size(), expected.size() + 1) << dc.Transcript();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const RecordedCall& call = texts[i + 1];
    EXPECT_EQ(call.text, expected[i].text);
    EXPECT_EQ(call.align, platform::TextAlign::Left);
    EXPECT_EQ(call.rect, (Rect{expected[i].x, top + 40 * expected[i].line, right, kYm}))
        << expected[i].text;
  }
}

TEST_F(ReportTest, FileLineNamesTheBoundFileAfterTheTwoTabs) {
  EXPECT_EQ(Text().substr(0, 9), "File:\t\t\r\n");  // untitled: nothing more

  experiment.MarkSaved("/data/runs/RUN1.TVD");
  EXPECT_EQ(Text().substr(0, 17), "File:\t\tRUN1.TVD\r\n");
  Draw();
  const std::vector<RecordedCall> texts = DrawnTexts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[2].text, "RUN1.TVD");
  EXPECT_EQ(texts[2].rect.left, 314 + 300);  // "File:" is 75 pixels: stops at 150, then 300
  EXPECT_EQ(texts[2].rect.top, 401);
}

TEST_F(ReportTest, LongDescriptionIsCutOffAtTheMiddleLine) {
  std::string description;
  for (int i = 1; i <= 40; ++i) description += "Line " + std::to_string(i) + "\r\n";
  description.resize(description.size() - 2);
  experiment.SetDescription(description);
  Draw();
  std::vector<RecordedCall> texts = DrawnTexts();
  texts.erase(texts.begin());  // the title
  // Lines start at 401, 441, ... while they start above the middle line at
  // 1535: the file line and 28 description lines, the last one cut at 1535.
  ASSERT_EQ(texts.size(), 29u) << dc.Transcript();
  EXPECT_EQ(texts.back().text, "Line 28");
  EXPECT_EQ(texts.back().rect.top, 401 + 28 * 40);
  for (const RecordedCall& text : texts) EXPECT_EQ(text.rect.bottom, kYm);
}

TEST_F(ReportTest, SelectionDrawsTheCurveAlone) {
  for (const MeasurementPoint& p :
       {MeasurementPoint(0.0, 0.0), MeasurementPoint(50.0, 10e6), MeasurementPoint(100.0, 20e6)}) {
    ASSERT_TRUE(experiment.Record(p));
  }
  Draw(PrintRange::Selection);
  EXPECT_EQ(dc.Strings(), (std::vector<std::string>{
                              "IntersectClipRect(236,1535,2126,2953)",
                              "SelectPen(Solid,1,0xFF0000)",
                              "MoveTo(236,2953)",
                              "LineTo(1181,2244)",
                              "LineTo(2126,1535)",
                          }));
}

TEST_F(ReportTest, EveryPointOfAFullRunIsDrawnClippedToTheGraphHalf) {
  ASSERT_TRUE(experiment.SetBaseFrequencyText("10 MHz"));
  SetAxes(Texts("0", "100 s"), Texts("-10", "10 MHz"));
  constexpr int kPoints = 16000;
  for (int i = 0; i < kPoints; ++i) {
    // Every 1000th reading far off the graph, above and below it: drawn all
    // the same, held at the coordinate limit.
    double frequency = 10e6 + (i % 2 == 0 ? 1e6 : -1e6);
    if (i % 1000 == 500) frequency = i % 2000 == 500 ? 1e12 : -1e12;
    ASSERT_TRUE(experiment.Record({i * 100.0 / kPoints, frequency})) << i;
  }
  Draw();

  // The curve follows the clip to the graph half, in the line colour.
  const std::vector<RecordedCall>& calls = dc.Calls();
  std::size_t clip = 0;
  while (clip < calls.size() && calls[clip].op != Op::IntersectClipRect) ++clip;
  ASSERT_LT(clip, calls.size());
  EXPECT_EQ(calls[clip].rect, (Rect{kL, kYm, kR, kB}));
  std::vector<RecordedCall> curve(calls.begin() + static_cast<std::ptrdiff_t>(clip) + 2,
                                  calls.end());
  ASSERT_EQ(curve.size(), static_cast<std::size_t>(kPoints));
  // 1 MHz above the base: 11 MHz above the axis minimum, 779.625 pixels up.
  EXPECT_EQ(curve[0].str, "MoveTo(236,2173)");
  for (std::size_t i = 1; i < curve.size(); ++i) {
    ASSERT_EQ(curve[i].op, Op::LineTo) << i;
    EXPECT_EQ(curve[i].state.pen.colour, kLineColour);
    EXPECT_EQ(curve[i].state.clip, (Rect{kL, kYm, kR, kB}));
  }
  EXPECT_EQ(curve[500].point.y, -32000);
  EXPECT_EQ(curve[1500].point.y, 32000);
  // 99.99375 s is 1889.88 pixels right of L; 1 MHz below the base is 9 MHz
  // above the axis minimum, 637.875 pixels up.
  EXPECT_EQ(curve.back().point, (platform::Point{kR, 2315}));
}

TEST_F(ReportTest, ExperimentWithoutPointsPrintsFrameAndTextWithAnEmptyGraph) {
  Draw();
  EXPECT_EQ(dc.CallsOf(Op::Rectangle).size(), 1u);
  EXPECT_FALSE(DrawnTexts().empty());
  EXPECT_EQ(dc.Calls().back().op, Op::SelectPen);  // the curve pen, then nothing
}

}  // namespace
}  // namespace tolvane

#include "support/recording_context.h"

#include <gtest/gtest.h>

namespace tolvane::testing {
namespace {

using platform::Point;
using platform::Rect;

TEST(RecordingContextTest, ClipNarrowsToTheIntersection) {
  RecordingContext dc({640, 480});
  EXPECT_EQ(dc.State().clip, (Rect{0, 0, 640, 480}));
  dc.IntersectClipRect({100, 70, 700, 455});
  EXPECT_EQ(dc.State().clip, (Rect{100, 70, 640, 455}));
  dc.IntersectClipRect({-10, 200, 300, 900});
  EXPECT_EQ(dc.State().clip, (Rect{100, 200, 300, 455}));
  dc.IntersectClipRect({400, 0, 500, 100});  // disjoint: nothing is left
  EXPECT_EQ(dc.State().clip.Width(), 0);
  EXPECT_EQ(dc.State().clip.Height(), 0);
  EXPECT_EQ(dc.Calls().back().state.clip, dc.State().clip);
}

TEST(RecordingContextTest, LinesRecordWhereTheyStartAndTheStateInForce) {
  RecordingContext dc;
  dc.SelectPen({platform::PenStyle::Dash, 2, 0x00FF00});
  dc.MoveTo(3, 4);
  dc.LineTo(5, 6);
  dc.LineTo(-7, 8);
  EXPECT_EQ(dc.CurrentPosition(), (Point{-7, 8}));
  const auto lines = dc.CallsOf(Op::LineTo);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].from, (Point{3, 4}));
  EXPECT_EQ(lines[1].from, (Point{5, 6}));
  EXPECT_EQ(lines[1].state.pen.style, platform::PenStyle::Dash);
  EXPECT_EQ(dc.Strings(), (std::vector<std::string>{"SelectPen(Dash,2,0x00FF00)", "MoveTo(3,4)",
                                                    "LineTo(5,6)", "LineTo(-7,8)"}));
  dc.ClearCalls();
  EXPECT_TRUE(dc.Calls().empty());
  EXPECT_EQ(dc.State().pen.width, 2);
}

}  // namespace
}  // namespace tolvane::testing

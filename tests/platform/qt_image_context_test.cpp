#include "platform/qt/qt_image_context.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <vector>

#include "platform/qt/qt_image_surface.h"
#include "qt_test_environment.h"

namespace tolvane::platform::qt {
namespace {

using testing::Rgb;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr Colour kRed = 0x0000FF;  // red in the lowest byte
constexpr QRgb kRedPixel = 0xFFFF0000;

// A white image of the format the window's backing image has.
QImage WhiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kWhite);
  return image;
}

class ImageContextTest : public ::testing::Test {
 protected:
  ImageContextTest() : image_(64, 48, QImage::Format_RGB32) { image_.fill(kWhite); }

  QRgb At(int x, int y) const { return image_.pixel(x, y); }
  // The pixels of row y from x0 to x1 as '#' for `ink`, '.' for white, '?' otherwise.
  std::string Row(int y, int x0, int x1, QRgb ink = kBlack) const {
    std::string row;
    for (int x = x0; x <= x1; ++x) {
      const QRgb p = At(x, y);
      row += p == ink ? '#' : p == kWhite ? '.' : '?';
    }
    return row;
  }
  int CountNot(QRgb colour) const {
    int n = 0;
    for (int y = 0; y < image_.height(); ++y) {
      for (int x = 0; x < image_.width(); ++x) n += At(x, y) != colour;
    }
    return n;
  }

  QImage image_;
};

TEST_F(ImageContextTest, LinesLeaveOutTheirEndPixel) {
  struct Case {
    Point from, to, firstPixel, endPixel;
  };
  const Case cases[] = {
      {{10, 10}, {20, 10}, {10, 10}, {20, 10}},  // rightwards
      {{20, 12}, {10, 12}, {20, 12}, {10, 12}},  // leftwards
      {{5, 5}, {5, 15}, {5, 5}, {5, 15}},        // downwards
      {{30, 30}, {40, 40}, {30, 30}, {40, 40}},  // diagonal
  };
  for (const Case& c : cases) {
    image_.fill(kWhite);
    {
      QtImageContext dc(image_);
      dc.MoveTo(c.from.x, c.from.y);
      dc.LineTo(c.to.x, c.to.y);
      EXPECT_EQ(dc.CurrentPosition(), c.to);
    }
    EXPECT_EQ(At(c.firstPixel.x, c.firstPixel.y), kBlack) << c.from.x << "," << c.from.y;
    EXPECT_EQ(At(c.endPixel.x, c.endPixel.y), kWhite) << c.to.x << "," << c.to.y;
  }
  // The horizontal case pixel by pixel: x = 10 to 19 and nothing else.
  image_.fill(kWhite);
  {
    QtImageContext dc(image_);
    dc.MoveTo(10, 10);
    dc.LineTo(20, 10);
  }
  EXPECT_EQ(Row(10, 8, 22), "..##########...");
  EXPECT_EQ(CountNot(kWhite), 10);
}

TEST_F(ImageContextTest, RectangleExcludesRightAndBottom) {
  {
    QtImageContext dc(image_);
    dc.SelectBrush({kRed, false});
    dc.Rectangle({0, 0, 10, 10});
  }
  EXPECT_EQ(Row(0, 0, 11), "##########..");
  EXPECT_EQ(Row(9, 0, 11), "##########..");
  EXPECT_EQ(At(9, 5), kBlack);
  EXPECT_EQ(At(5, 5), kRedPixel);
  EXPECT_EQ(At(10, 5), kWhite);
  EXPECT_EQ(At(5, 10), kWhite);
  EXPECT_EQ(CountNot(kWhite), 100);

  // Without a pen the brush covers the whole rectangle; a hollow brush
  // leaves the inside alone.
  image_.fill(kWhite);
  {
    QtImageContext dc(image_);
    dc.SelectPen({PenStyle::Null, 1, 0});
    dc.SelectBrush({kRed, false});
    dc.Rectangle({20, 20, 30, 25});
    dc.SelectPen({PenStyle::Solid, 1, 0});
    dc.SelectBrush({kRed, true});
    dc.Rectangle({40, 20, 50, 30});
  }
  EXPECT_EQ(At(20, 20), kRedPixel);
  EXPECT_EQ(At(29, 24), kRedPixel);
  EXPECT_EQ(At(30, 24), kWhite);
  EXPECT_EQ(At(45, 25), kWhite);
  EXPECT_EQ(At(49, 29), kBlack);
  EXPECT_EQ(CountNot(kWhite), 50 + 36);
}

TEST_F(ImageContextTest, InvertingTwiceRestoresThePicture) {
  image_.setPixel(12, 12, 0xFF102030);
  const QImage before = image_.copy();
  {
    QtImageContext dc(image_);
    dc.InvertRect({10, 10, 20, 20});
    EXPECT_EQ(image_.pixel(12, 12), 0xFFEFDFCF);
    EXPECT_EQ(image_.pixel(19, 19), kBlack);
    EXPECT_EQ(image_.pixel(20, 20), kWhite);
    dc.InvertRect({10, 10, 20, 20});
  }
  EXPECT_EQ(image_, before);

  // A cross in the Not mode, drawn twice, as the point picking does. Its two
  // strokes cross, so the middle pixel is inverted twice.
  {
    QtImageContext dc(image_);
    dc.SelectPen({PenStyle::Solid, 1, kRed});
    dc.SetRasterOp(RasterOp::Not);
    for (int pass = 0; pass < 2; ++pass) {
      dc.MoveTo(20, 30);
      dc.LineTo(40, 30);
      dc.MoveTo(30, 40);
      dc.LineTo(30, 20);
      if (pass == 0) {
        EXPECT_EQ(image_.pixel(25, 30), kBlack);  // the pen's colour plays no part
        EXPECT_EQ(image_.pixel(30, 25), kBlack);
        EXPECT_EQ(image_.pixel(30, 30), kWhite);
        EXPECT_EQ(image_.pixel(30, 20), kWhite);
      }
    }
  }
  EXPECT_EQ(image_, before);

  // A polyline inverts each of its pixels once, its corners included.
  {
    QtImageContext dc(image_);
    dc.SetRasterOp(RasterOp::Not);
    dc.MoveTo(5, 45);
    dc.LineTo(15, 45);
    dc.LineTo(15, 35);
    dc.LineTo(5, 35);
  }
  for (int x = 5; x <= 15; ++x) EXPECT_EQ(image_.pixel(x, 45), kBlack) << x;
  for (int y = 36; y <= 45; ++y) EXPECT_EQ(image_.pixel(15, y), kBlack) << y;
  EXPECT_EQ(image_.pixel(15, 35), kBlack);
  EXPECT_EQ(image_.pixel(5, 35), kWhite);
}

TEST_F(ImageContextTest, XorPenCombinesWithThePixels) {
  image_.fill(0xFF0F0F0F);
  QtImageContext dc(image_);
  dc.SelectPen({PenStyle::Solid, 1, Rgb(0xF0, 0x0F, 0xFF)});
  dc.SetRasterOp(RasterOp::XorPen);
  dc.MoveTo(0, 0);
  dc.LineTo(10, 0);
  EXPECT_EQ(image_.pixel(3, 0), 0xFFFF00F0);
  dc.MoveTo(0, 0);
  dc.LineTo(10, 0);
  EXPECT_EQ(image_.pixel(3, 0), 0xFF0F0F0F);
}

TEST_F(ImageContextTest, ClipNarrowsWithEveryIntersection) {
  {
    QtImageContext dc(image_);
    dc.IntersectClipRect({10, 10, 40, 40});
    dc.IntersectClipRect({20, 0, 60, 30});  // leaves 20..39 x 10..29
    dc.FillRect({0, 0, 64, 48}, kRed);
    dc.MoveTo(0, 35);
    dc.LineTo(64, 35);
  }
  EXPECT_EQ(At(20, 10), kRedPixel);
  EXPECT_EQ(At(39, 29), kRedPixel);
  EXPECT_EQ(At(19, 20), kWhite);
  EXPECT_EQ(At(40, 20), kWhite);
  EXPECT_EQ(At(30, 30), kWhite);
  EXPECT_EQ(At(30, 35), kWhite);
  EXPECT_EQ(CountNot(kWhite), 20 * 20);

  // Disjoint rectangles leave nothing to draw on.
  image_.fill(kWhite);
  {
    QtImageContext dc(image_);
    dc.IntersectClipRect({0, 0, 10, 10});
    dc.IntersectClipRect({20, 20, 30, 30});
    dc.FillRect({0, 0, 64, 48}, kRed);
    dc.InvertRect({0, 0, 64, 48});
  }
  EXPECT_EQ(CountNot(kWhite), 0);
}

TEST_F(ImageContextTest, StyledPensFillTheirGapsWhenOpaque) {
  struct Case {
    PenStyle style;
    const char* opaque;  // 24 pixels from x = 0, '#' pen, '?' background colour
  };
  const Case cases[] = {
      {PenStyle::Dot, "###???###???###???###???"},
      {PenStyle::Dash, "##################??????"},
      {PenStyle::DashDot, "#########??????###??????"},
  };
  for (const Case& c : cases) {
    image_.fill(kWhite);
    {
      QtImageContext dc(image_);
      dc.SelectPen({c.style, 1, 0});
      dc.SetBackgroundColour(kRed);
      dc.MoveTo(0, 5);
      dc.LineTo(30, 5);
      dc.SetBackgroundMode(BackgroundMode::Transparent);
      dc.MoveTo(0, 7);
      dc.LineTo(30, 7);
    }
    EXPECT_EQ(Row(5, 0, 23), c.opaque);
    std::string transparent = c.opaque;
    for (char& ch : transparent) ch = ch == '?' ? '.' : ch;
    EXPECT_EQ(Row(7, 0, 23), transparent);
    EXPECT_EQ(At(30, 5), kWhite);  // the end pixel stays out here too
    EXPECT_EQ(At(29, 5) == kWhite, false);
  }
  // A null pen draws nothing but still moves.
  image_.fill(kWhite);
  QtImageContext dc(image_);
  dc.SelectPen({PenStyle::Null, 1, 0});
  dc.LineTo(40, 40);
  EXPECT_EQ(dc.CurrentPosition(), (Point{40, 40}));
  EXPECT_EQ(CountNot(kWhite), 0);
}

// A curve drawn across a clip edge and far out of the picture: inside the
// clip it has the same pixels as without the clip, and a point far out costs
// only its visible part.
TEST_F(ImageContextTest, ClippedCurvesKeepTheirPixelsInside) {
  std::vector<Point> points;
  for (int i = 0; i < 400; ++i) {
    points.push_back({i % 64, static_cast<int>(24 + 30 * std::sin(i * 0.37)) + (i % 3) - 1});
  }
  points.push_back({30, 32000});
  points.push_back({40, -32000});
  points.push_back({10, 10});
  for (RasterOp op : {RasterOp::CopyPen, RasterOp::Not}) {
    QImage clipped = WhiteImage(64, 48);
    QImage whole = WhiteImage(64, 48);
    {
      QtImageContext a(clipped);
      QtImageContext b(whole);
      a.IntersectClipRect({5, 3, 58, 41});
      for (QtImageContext* dc : {&a, &b}) {
        dc->SetRasterOp(op);
        dc->SelectPen({PenStyle::Solid, 1, kRed});
        dc->MoveTo(points[0].x, points[0].y);
        for (const Point& p : points) dc->LineTo(p.x, p.y);
      }
    }
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= 5 && x < 58 && y >= 3 && y < 41;
        ASSERT_EQ(clipped.pixel(x, y), inside ? whole.pixel(x, y) : kWhite)
            << x << "," << y << " op " << static_cast<int>(op);
      }
    }
  }
}

// The line between two points has the same pixels in both directions but
// for the end pixel, which each direction leaves out.
TEST_F(ImageContextTest, LinesAreTheSameBothWays) {
  const Point ends[][2] = {
      {{3, 4}, {50, 17}}, {{60, 2}, {7, 40}}, {{20, 45}, {29, 1}}, {{1, 1}, {40, 21}}};
  for (const auto& e : ends) {
    QImage forth = WhiteImage(64, 48);
    QImage back = WhiteImage(64, 48);
    {
      QtImageContext a(forth);
      QtImageContext b(back);
      a.MoveTo(e[0].x, e[0].y);
      a.LineTo(e[1].x, e[1].y);
      b.MoveTo(e[1].x, e[1].y);
      b.LineTo(e[0].x, e[0].y);
    }
    forth.setPixel(e[1].x, e[1].y, kBlack);
    back.setPixel(e[0].x, e[0].y, kBlack);
    EXPECT_EQ(forth, back) << e[0].x << "," << e[0].y << " " << e[1].x << "," << e[1].y;
  }
}

TEST_F(ImageContextTest, DrawingGoesToTheImageTheSurfaceHoldsNow) {
  QImage first = WhiteImage(32, 32);
  QImage second = WhiteImage(32, 32);
  auto surface = std::make_shared<QtImageSurface>(&first);
  int drawn = 0;
  surface->SetDrawnHandler([&drawn] { ++drawn; });
  {
    QtImageContext dc(surface);
    dc.MoveTo(0, 1);
    dc.LineTo(10, 1);
    EXPECT_EQ(first.pixel(5, 1), kBlack);
    EXPECT_EQ(drawn, 1);
    surface->SetImage(&second);  // the owner replaced its image
    dc.LineTo(10, 8);
    surface->SetImage(nullptr);  // nothing to draw on: calls are harmless
    dc.LineTo(25, 8);
    dc.FillRect({0, 0, 32, 32}, kRed);
    dc.DrawText({0, 0, 32, 32}, "x", TextAlign::Left);
  }
  EXPECT_EQ(second.pixel(10, 4), kBlack);
  EXPECT_EQ(first.pixel(10, 4), kWhite);
  EXPECT_EQ(second.pixel(5, 1), kWhite);
  EXPECT_EQ(second.pixel(15, 8), kWhite);
}

TEST_F(ImageContextTest, TextIsClippedToItsRectangleWithOpaqueBackground) {
  QImage wide = WhiteImage(200, 40);
  {
    QtImageContext dc(wide);
    dc.SetBackgroundColour(kRed);
    dc.DrawText({10, 5, 60, 30}, "WWWWWWWWWWWWWWWWWWWW", TextAlign::Left);
  }
  int inside = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      const bool inRect = x >= 10 && x < 60 && y >= 5 && y < 30;
      if (!inRect) {
        ASSERT_EQ(wide.pixel(x, y), kWhite) << x << "," << y;
      } else if (wide.pixel(x, y) != kWhite) {
        ++inside;
      }
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(wide.pixel(10, 5), kRedPixel);  // the background behind the text

  // Right alignment puts the ink against the right edge; transparent mode
  // leaves the background alone.
  wide.fill(kWhite);
  {
    QtImageContext dc(wide);
    dc.SetBackgroundMode(BackgroundMode::Transparent);
    dc.DrawText({0, 0, 200, 40}, "I", TextAlign::Right);
  }
  int leftmost = 200;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (wide.pixel(x, y) != kWhite) leftmost = std::min(leftmost, x);
    }
  }
  EXPECT_GT(leftmost, 185);
  EXPECT_LT(leftmost, 200);
}

TEST_F(ImageContextTest, TabsExpandToEightAverageCharacters) {
  QImage wide = WhiteImage(300, 40);
  QtImageContext dc(wide);
  const int tab = dc.TextExtent("\t").width;
  const Size x = dc.TextExtent("X");
  EXPECT_GT(tab, 8 * 3);
  EXPECT_EQ(dc.TextExtent("\tX").width, tab + x.width);
  EXPECT_EQ(dc.TextExtent("X\tX").width, tab + x.width);  // the stop, not a fixed gap
  EXPECT_EQ(x.height, dc.TextHeight());
  dc.SetBackgroundMode(BackgroundMode::Transparent);
  dc.TextOut(10, 5, "\tX");
  int leftmost = 300;
  for (int y = 0; y < 40; ++y) {
    for (int xx = 0; xx < 300; ++xx) {
      if (wide.pixel(xx, y) != kWhite) leftmost = std::min(leftmost, xx);
    }
  }
  EXPECT_GE(leftmost, 10 + tab);
  EXPECT_LT(leftmost, 10 + tab + x.width);
}

TEST_F(ImageContextTest, FontHeightsAreInTheSurfacesPixels) {
  QtImageContext dc(image_);
  EXPECT_NEAR(dc.TextHeight(), 16, 1);  // the default font's cell
  for (int height : {10, 14, 20, 36}) {
    Font font;
    font.height = height;
    font.faceName = "DejaVu Sans";
    dc.SelectFont(font);
    EXPECT_NEAR(dc.TextHeight(), height, 1) << height;
    // A negative height is the character height: the cell is taller.
    font.height = -height;
    dc.SelectFont(font);
    EXPECT_GT(dc.TextHeight(), height) << -height;
  }
  Font bold;
  bold.height = 20;
  bold.weight = 700;
  Font normal = bold;
  normal.weight = 400;
  dc.SelectFont(normal);
  const int normalWidth = dc.TextExtent("MMMMMMMMMM").width;
  dc.SelectFont(bold);
  EXPECT_GT(dc.TextExtent("MMMMMMMMMM").width, normalWidth);
  // A width asks for that average character width.
  Font narrow = normal;
  narrow.width = 5;
  dc.SelectFont(narrow);
  EXPECT_LT(dc.TextExtent("MMMMMMMMMM").width, normalWidth * 3 / 4);
}

TEST_F(ImageContextTest, PixelsPerInchComeFromTheImage) {
  EXPECT_EQ(QtImageContext(image_).PixelsPerInchX(), 96);
  image_.setDotsPerMeterX(11811);  // 300 per inch
  image_.setDotsPerMeterY(23622);  // 600 per inch
  QtImageContext dc(image_);
  EXPECT_EQ(dc.PixelsPerInchX(), 300);
  EXPECT_EQ(dc.PixelsPerInchY(), 600);
}

}  // namespace
}  // namespace tolvane::platform::qt

#include "platform/qt/qt_export_services.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QXmlStreamReader>
#include <string>

#include "qt_test_environment.h"
#include "support/temp_folder.h"

namespace tolvane::platform::qt {
namespace {

using tolvane::testing::TempFolder;

constexpr Colour kRed = 0x0000FF;  // red in the lowest byte

// A red box, a line and a text that needs escaping in SVG, half clipped.
void Draw(DeviceContext& dc) {
  dc.FillRect({10, 10, 30, 20}, kRed);
  dc.SelectPen(Pen{PenStyle::Solid, 1, kRed});
  dc.MoveTo(0, 40);
  dc.LineTo(50, 40);
  dc.IntersectClipRect({0, 0, 60, 45});
  dc.TextOut(5, 45, "tau < 10 & more");
}

std::string Text(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

TEST(QtExportServicesTest, PngHoldsThePictureAsTheImageContextDrawsIt) {
  TempFolder folder;
  QtExportServices exports;
  const auto path = folder / "plot.png";
  ASSERT_TRUE(exports.SavePicture(path, PictureFormat::Png, {80, 60}, Draw));
  const QImage image(QString::fromStdString(path.string()));
  ASSERT_EQ(image.size(), QSize(80, 60));
  EXPECT_EQ(image.pixel(15, 15) & 0xFFFFFF, 0xFF0000u);  // red
  EXPECT_EQ(image.pixel(25, 40) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(70, 5) & 0xFFFFFF, 0xFFFFFFu);  // white ground
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"plot.png"});
}

TEST(QtExportServicesTest, SvgIsWellFormedWithTheDrawingsElements) {
  TempFolder folder;
  QtExportServices exports;
  const auto path = folder / "plot.svg";
  ASSERT_TRUE(exports.SavePicture(path, PictureFormat::Svg, {80, 60}, Draw));
  const std::string svg = Text(path);
  QXmlStreamReader xml(QByteArray::fromStdString(svg));
  int lines = 0, rects = 0, texts = 0, clips = 0;
  QString text;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"svg") {
      EXPECT_EQ(xml.attributes().value("width"), u"80");
      EXPECT_EQ(xml.attributes().value("height"), u"60");
    }
    if (xml.name() == u"line") {
      ++lines;
      EXPECT_EQ(xml.attributes().value("stroke"), u"#ff0000");
    }
    if (xml.name() == u"rect") ++rects;
    if (xml.name() == u"clipPath") ++clips;
    if (xml.name() == u"text") {
      ++texts;
      text = xml.readElementText();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(lines, 1);
  // The white ground, the red box, the clip's rectangle and the opaque
  // background behind the text.
  EXPECT_EQ(rects, 4);
  EXPECT_EQ(clips, 1);
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(text.toStdString(), "tau < 10 & more");
}

TEST(QtExportServicesTest, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft) {
  TempFolder folder;
  QtExportServices exports;
  for (const auto format : {PictureFormat::Png, PictureFormat::Svg}) {
    EXPECT_FALSE(exports.SavePicture(folder / "no such folder" / "plot", format, {80, 60}, Draw));
    EXPECT_FALSE(exports.SavePicture(folder / "empty.png", format, {0, 60}, Draw));
  }
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(QtExportServicesTest, CopiesTextOntoTheClipboard) {
  QtExportServices exports;
  ASSERT_TRUE(exports.CopyText("tau_s\tterms\n1\t2\n"));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "tau_s\tterms\n1\t2\n");
}

}  // namespace
}  // namespace tolvane::platform::qt

#include "platform/qt/qt_export_services.h"

#include <QBuffer>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/qt/qt_font.h"
#include "platform/qt/qt_image_context.h"
#include "platform/qt/qt_text.h"

namespace tolvane::platform::qt {
namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Hex(Colour colour) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return buffer;
}

// A device context that writes SVG elements, one per drawing call, in the
// surface's pixels; pixel centres sit at half coordinates so that one-pixel
// lines fall on the pixels the image context would set.
class SvgContext final : public DeviceContext {
 public:
  explicit SvgContext(Size size) : size_(size), clip_{0, 0, size.width, size.height} {
    body_ += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(size.width) + "\" height=\"" +
             std::to_string(size.height) + "\" fill=\"#ffffff\"/>\n";
  }

  std::string Document() {
    CloseGroup();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           std::to_string(size_.width) + "\" height=\"" + std::to_string(size_.height) +
           "\" viewBox=\"0 0 " + std::to_string(size_.width) + " " + std::to_string(size_.height) +
           "\">\n" + defs_ + body_ + "</svg>\n";
  }

  void SelectPen(const Pen& pen) override { pen_ = pen; }
  void SelectBrush(const Brush& brush) override { brush_ = brush; }
  void SelectFont(const platform::Font& font) override { font_ = ToQFont(font); }
  void SetTextColour(Colour colour) override { textColour_ = colour; }
  void SetBackgroundColour(Colour colour) override { background_ = colour; }
  void SetBackgroundMode(BackgroundMode mode) override { mode_ = mode; }
  void SetRasterOp(RasterOp) override {}

  void MoveTo(int x, int y) override { position_ = {x, y}; }
  void LineTo(int x, int y) override {
    if (pen_.style != PenStyle::Null) {
      body_ += "<line x1=\"" + Half(position_.x) + "\" y1=\"" + Half(position_.y) + "\" x2=\"" +
               Half(x) + "\" y2=\"" + Half(y) + "\"" + Stroke() + "/>\n";
    }
    position_ = {x, y};
  }
  Point CurrentPosition() const override { return position_; }

  void Rectangle(const Rect& r) override {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    const std::string fill = brush_.hollow ? "none" : Hex(brush_.colour);
    body_ += "<rect x=\"" + Half(r.left) + "\" y=\"" + Half(r.top) + "\" width=\"" +
             std::to_string(r.Width() - 1) + "\" height=\"" + std::to_string(r.Height() - 1) +
             "\" fill=\"" + fill + "\"" +
             (pen_.style == PenStyle::Null ? std::string(" stroke=\"none\"") : Stroke()) + "/>\n";
  }
  void FillRect(const Rect& r, Colour colour) override { Box(r, colour); }
  void InvertRect(const Rect&) override {}

  void DrawText(const Rect& rect, std::string_view text, TextAlign align) override {
    const QFontMetrics metrics(CurrentFont());
    const int width = metrics.horizontalAdvance(ToQString(text));
    int x = rect.left;
    if (align == TextAlign::Right) x = rect.right - width;
    if (align == TextAlign::Centre) x = rect.left + (rect.Width() - width) / 2;
    if (mode_ == BackgroundMode::Opaque) Box(rect, background_);
    Text(x, rect.top, text);
  }
  void TextOut(int x, int y, std::string_view text) override {
    const QFontMetrics metrics(CurrentFont());
    const int tab = 8 * std::max(1, metrics.averageCharWidth());
    int at = x;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\t', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view piece = text.substr(start, end - start);
      const int width = metrics.horizontalAdvance(ToQString(piece));
      if (mode_ == BackgroundMode::Opaque)
        Box({at, y, at + width, y + metrics.height()}, background_);
      Text(at, y, piece);
      at += width;
      if (end == text.size()) break;
      at = x + ((at - x) / tab + 1) * tab;
      start = end + 1;
    }
  }
  Size TextExtent(std::string_view text) override {
    const QFontMetrics metrics(CurrentFont());
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
  }
  int TextHeight() override { return QFontMetrics(CurrentFont()).height(); }

  void IntersectClipRect(const Rect& r) override {
    clip_ = {std::max(clip_.left, r.left), std::max(clip_.top, r.top),
             std::min(clip_.right, r.right), std::min(clip_.bottom, r.bottom)};
    CloseGroup();
    const std::string id = "clip" + std::to_string(++clips_);
    defs_ += "<clipPath id=\"" + id + "\"><rect x=\"" + std::to_string(clip_.left) + "\" y=\"" +
             std::to_string(clip_.top) + "\" width=\"" +
             std::to_string(std::max(0, clip_.Width())) + "\" height=\"" +
             std::to_string(std::max(0, clip_.Height())) + "\"/></clipPath>\n";
    body_ += "<g clip-path=\"url(#" + id + ")\">\n";
    groupOpen_ = true;
  }

  int PixelsPerInchX() const override { return 96; }
  int PixelsPerInchY() const override { return 96; }

 private:
  static std::string Half(int v) { return std::to_string(v) + ".5"; }

  QFont CurrentFont() {
    if (!font_) font_ = DefaultContextFont();
    return *font_;
  }

  std::string Stroke() const {
    std::string s = " stroke=\"" + Hex(pen_.colour) + "\" stroke-width=\"" +
                    std::to_string(std::max(1, pen_.width)) + "\"";
    switch (pen_.style) {
      case PenStyle::Dash:
        s += " stroke-dasharray=\"6 2\"";
        break;
      case PenStyle::Dot:
        s += " stroke-dasharray=\"1 1\"";
        break;
      case PenStyle::DashDot:
        s += " stroke-dasharray=\"6 2 1 2\"";
        break;
      case PenStyle::DashDotDot:
        s += " stroke-dasharray=\"6 2 1 2 1 2\"";
        break;
      default:
        break;
    }
    return s;
  }

  void Box(const Rect& r, Colour colour) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    body_ += "<rect x=\"" + std::to_string(r.left) + "\" y=\"" + std::to_string(r.top) +
             "\" width=\"" + std::to_string(r.Width()) + "\" height=\"" +
             std::to_string(r.Height()) + "\" fill=\"" + Hex(colour) + "\"/>\n";
  }

  void Text(int x, int top, std::string_view text) {
    if (text.empty()) return;
    const QFont font = CurrentFont();
    const QFontMetrics metrics(font);
    const QFontInfo info(font);
    body_ += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(top + metrics.ascent()) +
             "\" font-family=\"" + Escaped(FromQString(info.family())) + "\" font-size=\"" +
             std::to_string(info.pixelSize()) + "px\"" +
             (font.bold() ? " font-weight=\"bold\"" : "") +
             (font.italic() ? " font-style=\"italic\"" : "") + " fill=\"" + Hex(textColour_) +
             "\" xml:space=\"preserve\">" + Escaped(text) + "</text>\n";
  }

  void CloseGroup() {
    if (groupOpen_) body_ += "</g>\n";
    groupOpen_ = false;
  }

  Size size_;
  Rect clip_;
  std::string defs_;
  std::string body_;
  bool groupOpen_ = false;
  int clips_ = 0;
  Pen pen_{PenStyle::Solid, 1, 0x000000};
  Brush brush_{0xFFFFFF, false};
  std::optional<QFont> font_;
  Colour textColour_ = 0x000000;
  Colour background_ = 0xFFFFFF;
  BackgroundMode mode_ = BackgroundMode::Opaque;
  Point position_;
};

bool WriteWhole(const std::filesystem::path& path, const QByteArray& bytes) {
  QSaveFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

bool QtExportServices::CopyText(std::string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setText(ToQString(text));
  return true;
}

bool QtExportServices::SavePicture(const std::filesystem::path& path, PictureFormat format,
                                   Size size, const PictureDrawing& draw) {
  if (size.width <= 0 || size.height <= 0) return false;
  if (format == PictureFormat::Svg) {
    SvgContext svg(size);
    draw(svg);
    const std::string document = svg.Document();
    return WriteWhole(path, QByteArray(document.data(), static_cast<qsizetype>(document.size())));
  }
  QImage image(size.width, size.height, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QtImageContext context(image);
    draw(context);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return false;
  return WriteWhole(path, bytes);
}

}  // namespace tolvane::platform::qt

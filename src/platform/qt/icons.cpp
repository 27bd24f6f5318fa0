#include "platform/qt/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace tolvane::platform::qt {

namespace {

enum class Face { Wave, Reading };

// Seven-segment digit in a 4 x 7 cell at (x, y); segments a to g.
void DrawDigit(QPainter& painter, double x, double y, int digit) {
  static constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                  0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const unsigned bits = kSegments[digit % 10];
  const QLineF segments[7] = {
      {x, y, x + 3, y},         {x + 3, y, x + 3, y + 3}, {x + 3, y + 3, x + 3, y + 6},
      {x, y + 6, x + 3, y + 6}, {x, y + 3, x, y + 6},     {x, y, x, y + 3},
      {x, y + 3, x + 3, y + 3}};
  for (int i = 0; i < 7; ++i) {
    if (bits & (1u << i)) painter.drawLine(segments[i]);
  }
}

// Drawn on a 32-unit grid and scaled to the size asked for.
QImage DrawMeter(Face face, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);

  // Case with a darker rim.
  painter.setPen(QPen(QColor(40, 48, 60), 1.5));
  painter.setBrush(QColor(92, 106, 128));
  painter.drawRoundedRect(QRectF(1.5, 3.5, 29, 25), 4, 4);

  // Display window.
  painter.setPen(QPen(QColor(20, 24, 30), 1));
  painter.setBrush(QColor(16, 40, 24));
  painter.drawRect(QRectF(4.5, 6.5, 23, 13));

  const QColor lit = face == Face::Wave ? QColor(90, 255, 120) : QColor(255, 190, 60);
  painter.setBrush(Qt::NoBrush);
  if (face == Face::Wave) {
    QPainterPath wave;
    for (int i = 0; i <= 40; ++i) {
      const double x = 6 + i * 0.5;
      const double y = 13 - 4.5 * std::sin(i / 40.0 * 2 * std::numbers::pi * 1.5);
      if (i == 0) {
        wave.moveTo(x, y);
      } else {
        wave.lineTo(x, y);
      }
    }
    painter.setPen(QPen(lit, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(wave);
  } else {
    painter.setPen(QPen(lit, 1.1, Qt::SolidLine, Qt::RoundCap));
    DrawDigit(painter, 6.5, 9.5, 5);
    DrawDigit(painter, 12.0, 9.5, 0);
    painter.drawPoint(QPointF(16.6, 15.5));
    DrawDigit(painter, 18.0, 9.5, 0);
    DrawDigit(painter, 23.0, 9.5, 0);
  }

  // Two knobs and an input socket below the display.
  painter.setPen(QPen(QColor(30, 30, 30), 0.8));
  painter.setBrush(QColor(220, 220, 220));
  painter.drawEllipse(QPointF(8, 24), 2.2, 2.2);
  painter.drawEllipse(QPointF(14, 24), 2.2, 2.2);
  painter.setBrush(QColor(200, 40, 40));
  painter.drawEllipse(QPointF(25, 24), 2.4, 2.4);
  return image;
}

}  // namespace

QImage IconImage(std::string_view name, int size) {
  if (size <= 0) return {};
  if (name == "ICON_1") return DrawMeter(Face::Wave, size);
  if (name == "ICON_2") return DrawMeter(Face::Reading, size);
  return {};
}

QIcon ProgramIcon(std::string_view name) {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) {
    const QImage image = IconImage(name, size);
    if (image.isNull()) return {};
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace tolvane::platform::qt

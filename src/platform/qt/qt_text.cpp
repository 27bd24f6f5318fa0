#include "platform/qt/qt_text.h"

#include <QColor>
#include <QStringDecoder>

namespace tolvane::platform::qt {

QString ToQString(std::string_view text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded =
      decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!decoder.hasError()) return decoded;
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QColor ToQColor(Colour colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

Colour FromQColor(const QColor& colour) {
  return static_cast<Colour>(colour.red()) | (static_cast<Colour>(colour.green()) << 8) |
         (static_cast<Colour>(colour.blue()) << 16);
}

int QtKey(Key key) {
  const int code = static_cast<int>(key);
  if (code >= static_cast<int>(Key::F1) && code <= static_cast<int>(Key::F12)) {
    return Qt::Key_F1 + (code - static_cast<int>(Key::F1));
  }
  if (key == Key::Escape) return Qt::Key_Escape;
  return Qt::Key_A + (code - 'A');
}

}  // namespace tolvane::platform::qt

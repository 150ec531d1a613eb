/*
 * Turns a log line's raw bytes into a QString. Pure ASCII is appended directly, valid UTF-8 is
 * decoded, and anything else is kept byte for byte as Latin-1. Formats channel values through
 * ValueText using the locale's decimal separator.
 */
#include "text_decoding.h"

#include <QLocale>
#include <QStringDecoder>

#include "decoder/value_text.h"

namespace orva {

namespace {

bool IsAscii(std::string_view bytes) {
  unsigned char any = 0;
  // ORs every byte together; a set high bit in any byte means the text is not ASCII. An empty view
  // counts as ASCII.
  for (const char c : bytes) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

}  // namespace

void AppendLogText(QString& out, std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  if (IsAscii(bytes)) {
    out.append(QLatin1StringView(bytes.data(), size));
    return;
  }
  // A stateless decoder starts each line fresh. On any error, the whole line falls back to Latin-1
  // rather than being partly decoded.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8.decode(QByteArrayView(bytes.data(), size));
  if (utf8.hasError()) {
    out.append(QLatin1StringView(bytes.data(), size));
  } else {
    out.append(decoded);
  }
}

QString LogText(std::string_view bytes) {
  QString text;
  AppendLogText(text, bytes);
  return text;
}

QString DisplayValue(double value, const QString& decimalPoint) {
  // A single ASCII separator such as "," goes straight to ValueText. Any other separator is
  // formatted with '.' and then swapped in afterwards.
  if (decimalPoint.size() == 1 && decimalPoint.front().unicode() < 0x80) {
    return QString::fromLatin1(orva::ValueText(value, decimalPoint.front().toLatin1()));
  }
  return QString::fromLatin1(orva::ValueText(value, '.')).replace(QLatin1Char('.'), decimalPoint);
}

QString DisplayValue(double value) {
  return DisplayValue(value, QLocale().decimalPoint());
}

}  // namespace orva

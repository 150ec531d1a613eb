/*
 * Builds sans-serif and monospace fonts whose pixel size comes from a point size at 96 dots per
 * inch, each with an ordered fallback list of families. PixelSizeOf reads a font's size back in
 * pixels.
 */
#include "style/fonts.h"

#include <QFontInfo>
#include <QStringList>

namespace orva {
namespace {

// The boxes are fixed in pixels, laid out at 96 dots per inch.
int PixelsForPoints(qreal points) {
  // 8 points gives 8 × 96 / 72 = 10.67, which qRound makes 11 pixels.
  return qRound(points * 96.0 / 72.0);
}

}  // namespace

QFont MsSansSerif(qreal points, bool bold) {
  QFont font;
  font.setFamilies(
      {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PixelsForPoints(points));
  font.setBold(bold);
  return font;
}

QFont CourierFont(qreal points) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"),
                    QStringLiteral("DejaVu Sans Mono")});
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(PixelsForPoints(points));
  return font;
}

int PixelSizeOf(const QFont& font) {
  // A font sized in points reports no positive pixelSize(), so QFontInfo supplies the pixel size
  // of the font actually matched.
  return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

}  // namespace orva

/*
 * Builds the monospace font for the fixed-pixel boxes, turning points into pixels at 96 per inch:
 * 10 points give 13 pixels.
 */
#include "mono_font.h"

#include <QStringList>

namespace orva {

QFont CourierFont(qreal points) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"),
                    QStringLiteral("DejaVu Sans Mono")});
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(qRound(points * 96.0 / 72.0));
  return font;
}

}  // namespace orva

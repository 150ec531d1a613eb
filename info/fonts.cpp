/*
 * Builds the sans-serif dialog font from families tried in order, bold or not, sized in pixels.
 */
#include "fonts.h"

#include <QStringList>

namespace orva {

QFont MsSansSerif(qreal points, bool bold) {
  QFont font;
  font.setFamilies(
      {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  // At 96 dots per inch, 8.25 points give 11 pixels.
  font.setPixelSize(qRound(points * 96.0 / 72.0));
  font.setBold(bold);
  return font;
}

}  // namespace orva

/*
 * Builds the window icon by painting, at six sizes from 16 to 128 pixels, a rounded night-blue
 * tile with the spacecraft drawn on it, and gathering each pixmap into one QIcon.
 */
#include "app_icon.h"

#include <QPainter>
#include <QPixmap>

#include "info/spacecraft.h"

namespace orva {

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(10, 20, 60));
    // The corner radius is a sixth of the side, so 8 pixels at 48.
    const qreal corner = size / 6.0;
    painter.drawRoundedRect(QRectF(0, 0, size, size), corner, corner);
    // The spacecraft is shifted down by 4% of the side, such as about 1.3 pixels at 32.
    PaintSpacecraft(painter, QRectF(0, size * 0.04, size, size));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace orva

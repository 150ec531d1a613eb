#include "fitting_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace orva {
namespace {

// Below this a call no longer reads; it is then drawn cut as a plain label does.
constexpr double kSmallestPoints = 6.0;
constexpr double kStep = 0.5;
constexpr int kSmallestPixels = 8;

// One step smaller, in the unit the font was given in (the window's fonts are
// set in pixels); false when it would no longer read.
bool Smaller(QFont& font) {
  if (font.pixelSize() > 0) {
    if (font.pixelSize() - 1 < kSmallestPixels) return false;
    font.setPixelSize(font.pixelSize() - 1);
    return true;
  }
  if (font.pointSizeF() - kStep < kSmallestPoints) return false;
  font.setPointSizeF(font.pointSizeF() - kStep);
  return true;
}

}  // namespace

bool FittingLabel::Fits(const QFont& font) const {
  const int room = contentsRect().width() - 2 * margin() - qMax(indent(), 0);
  return QFontMetrics(font).horizontalAdvance(text()) <= room;
}

QFont FittingLabel::fittedFont() const {
  QFont fitted = font();
  bool shrunk = true;
  while (shrunk && !Fits(fitted)) shrunk = Smaller(fitted);
  return fitted;
}

void FittingLabel::paintEvent(QPaintEvent* event) {
  if (Fits(font()) || textFormat() == Qt::RichText) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setFont(fittedFont());
  style()->drawItemText(&painter, contentsRect().adjusted(margin(), margin(), -margin(), -margin()),
                        static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                        palette(), isEnabled(), text(), foregroundRole());
}

}  // namespace orva

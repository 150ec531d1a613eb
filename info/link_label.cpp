#include "link_label.h"

#include <QMouseEvent>
#include <QPalette>

#include "style/fonts.h"

namespace orva {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  QFont font = MsSansSerif(8.25);
  font.setUnderline(true);
  setFont(font);
  FollowLinkColour();
  setCursor(Qt::PointingHandCursor);
}

void LinkLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) FollowLinkColour();
}

// The palette's own link colour: blue on a light palette, and one light
// enough to read on a dark one, where pure blue would not be.
void LinkLabel::FollowLinkColour() {
  const QColor link = palette().color(QPalette::Link);
  if (palette().color(QPalette::WindowText) == link) return;
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, link);
  setPalette(colours);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}

}  // namespace orva

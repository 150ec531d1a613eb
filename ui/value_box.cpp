#include "value_box.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

#include "style/fonts.h"

namespace orva {

namespace {

// Qt's line edit keeps this much room on either side of its text, inside
// the style's contents rectangle.
constexpr int kInnerMargin = 2;
const QMargins kUsualMargins(0, 0, 0, 0);
// Takes back Qt's inner room: the text may reach the style's contents edge.
const QMargins kTightMargins(-kInnerMargin, 0, -kInnerMargin, 0);

}  // namespace

ValueBox::ValueBox(QWidget* parent, Overflow overflow) : QLineEdit(parent), overflow_(overflow) {
  setTextMargins(kUsualMargins);
  // The program's texts and the user's typing get the same fitting.
  connect(this, &QLineEdit::textChanged, this, [this] { Refit(); });
}

int ValueBox::RoomFor(const QMargins& margins) const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents =
      style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(margins);
  // The line edit needs the caret's width beside the text, and rounds the
  // text's width up by one pixel, before it stops scrolling.
  return contents.width() - 2 * kInnerMargin -
         style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, this) - 1;
}

int ValueBox::textRoom() const {
  return RoomFor(textMargins());
}

bool ValueBox::Fits(const QString& text, const QFont& font, const QMargins& margins) const {
  const QFontMetricsF metrics(font);
  return std::ceil(metrics.horizontalAdvance(text)) <= RoomFor(margins);
}

void ValueBox::Refit() {
  if (fitting_) return;
  fitting_ = true;
  const QFont base = parentWidget() != nullptr ? parentWidget()->font() : QFont();
  const int largest = PixelSizeOf(base);
  const int smallest = std::min(largest, kSmallestReadablePixelSize);

  QFont font = base;
  QMargins margins = kTightMargins;
  bool fits = false;
  for (int size = largest; size >= smallest && !fits; --size) {
    font.setPixelSize(size);
    for (const QMargins& candidate : {kUsualMargins, kTightMargins}) {
      if (Fits(text(), font, candidate)) {
        margins = candidate;
        fits = true;
        break;
      }
    }
  }
  if (font != this->font()) setFont(font);
  if (textMargins() != margins) setTextMargins(margins);

  QString shown = text();
  if (!fits && overflow_ == Overflow::Ellipsis) {
    // Whole characters and the ellipsis, never a shorter number without it.
    const QFontMetricsF metrics(font);
    const QString ellipsis(QChar(0x2026));
    const qreal room = RoomFor(margins);
    while (!shown.isEmpty() && std::ceil(metrics.horizontalAdvance(shown + ellipsis)) > room) {
      shown.chop(1);
    }
    shown += ellipsis;
  }
  if (shown != shown_) {
    shown_ = shown;
    update();
  }
  if (overflow_ == Overflow::Ellipsis) {
    // A line edit leaves its caret at the end of new text, which would
    // scroll the start out of a box whose text only just fits.
    setCursorPosition(0);
  }
  fitting_ = false;
}

void ValueBox::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::ParentChange:
    case QEvent::FontChange:
      // FontChange reaches the box also when the window's font changes; the
      // box's own setFont above is answered with nothing new to do.
      if (!fitting_) Refit();
      break;
    default:
      break;
  }
}

void ValueBox::paintEvent(QPaintEvent* event) {
  if (shown_ == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  // The shortened text is drawn where the line edit would draw its own.
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  const QRect contents = style()
                             ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                             .marginsRemoved(textMargins())
                             .adjusted(kInnerMargin, 0, -kInnerMargin, 0);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.setFont(font());
  painter.drawText(contents, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown_);
}

void ValueBox::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  if (!fitting_) Refit();
}

}  // namespace orva

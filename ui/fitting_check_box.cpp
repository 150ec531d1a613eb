/*
 * Shrinks a check box's label font pixel by pixel until the text fits beside the indicator.
 */
#include "fitting_check_box.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "style/fonts.h"

namespace orva {

FittingCheckBox::FittingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

bool FittingCheckBox::LabelFits(const QFont& font) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
  return QFontMetrics(font).horizontalAdvance(text()) <= room.width();
}

void FittingCheckBox::Refit() {
  // setFont raises FontChange, which would call Refit again without this guard.
  fitting_ = true;
  // Starting from the parent's font keeps shrinking from compounding on each refit.
  const QFont base = parentWidget() != nullptr ? parentWidget()->font() : QFont();
  const int largest = PixelSizeOf(base);
  QFont font = base;
  // When nothing fits, the font is left at the lowest size tried; a font already below the limit
  // is tried only at its own size.
  for (int size = largest; size >= std::min(largest, kSmallestReadablePixelSize); --size) {
    font.setPixelSize(size);
    if (LabelFits(font)) break;
  }
  if (font != this->font()) setFont(font);
  fitting_ = false;
}

void FittingCheckBox::changeEvent(QEvent* event) {
  QCheckBox::changeEvent(event);
  switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::ParentChange:
    case QEvent::FontChange:
      if (!fitting_) Refit();
      break;
    default:
      break;
  }
}

void FittingCheckBox::resizeEvent(QResizeEvent* event) {
  QCheckBox::resizeEvent(event);
  if (!fitting_) Refit();
}

}  // namespace orva

/*
 * Builds a grid with one row per channel: a radio button, a read-only value box and a unit label,
 * with analog channels in the left block and bit channels in the right. SetChannels writes the
 * captions from a FrameSource, SetFrame fills in the values, and SetChosen marks the charted row.
 * All three walk the same rows_ array by index. A user's click on a button emits channelChosen
 * with that row's index.
 */
#include "station_view.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "frame_source.h"
#include "value_box.h"
#include "vb_color.h"

namespace orva {
namespace {

// The grid's colours: a fixed background, so the text's colour is fixed too.
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kLightYellow = 0xC0FFFF;

// Sets the text to black alongside the background, so the text stays readable whatever the desktop
// palette's text colour is.
void SetBackground(ValueBox* box, quint32 bgr) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, FromBgr(bgr));
  palette.setColor(QPalette::Text, Qt::black);
  box->setPalette(palette);
}

}  // namespace

StationView::StationView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StationView"));
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(6);
  layout->setVerticalSpacing(2);

  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("StationTitle"));
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(title_, 0, 0, 1, 7);

  group_ = new QButtonGroup(this);
  for (int i = 0; i < kRows; ++i) {
    // The analog channels on the left, the bits on the right.
    const bool bit = i >= kAnalogChannels;
    const int line = 1 + (bit ? i - kAnalogChannels : i);
    const int column = bit ? 4 : 0;
    const QString index = QString::number(i);
    Row& row = rows_[static_cast<std::size_t>(i)];
    row.option = new QRadioButton(this);
    row.option->setObjectName(QStringLiteral("StationChannel_") + index);
    // The button's id is the row index, so idClicked and then channelChosen carry the same number
    // that SetChosen and the rows_ array use.
    group_->addButton(row.option, i);
    row.value = new ValueBox(this);
    row.value->setObjectName(QStringLiteral("StationValue_") + index);
    row.value->setReadOnly(true);
    row.value->setTextMargins(0, 0, 0, 0);
    row.value->setFocusPolicy(Qt::ClickFocus);
    // Bit values are only on or off, so their boxes are narrower than the calibrated analog
    // values.
    row.value->setFixedWidth(bit ? 40 : 90);
    SetBackground(row.value, kWhite);
    row.unit = new QLabel(this);
    row.unit->setObjectName(QStringLiteral("StationUnit_") + index);
    layout->addWidget(row.option, line, column);
    layout->addWidget(row.value, line, column + 1);
    layout->addWidget(row.unit, line, column + 2);
  }
  // A gap between the two halves; the rest of the room below the rows.
  layout->setColumnMinimumWidth(3, 12);
  // Columns 2 and 6 hold the unit labels; they take the spare width, so the buttons and boxes keep
  // their size.
  layout->setColumnStretch(2, 1);
  layout->setColumnStretch(6, 1);
  // The first line below the bit rows takes the spare height, which keeps the rows packed at the
  // top.
  layout->setRowStretch(1 + kBitChannels, 1);
  // idClicked fires only on user clicks, not on setChecked, so SetChosen does not emit
  // channelChosen again.
  connect(group_, &QButtonGroup::idClicked, this, &StationView::channelChosen);
}

void StationView::SetChannels(const FrameSource& source) {
  title_->setText(source.Title());
  title_->setAccessibleName(QStringLiteral("Station title: ") + title_->text());
  for (int i = 0; i < kRows; ++i) {
    const ChannelCaption caption = source.Caption(i);
    const Row& row = rows_[static_cast<std::size_t>(i)];
    row.option->setText(caption.name);
    row.unit->setText(caption.unit);
    // With an empty unit, the screen reader hears just the name, with no trailing comma.
    const QString spoken =
        caption.unit.isEmpty() ? caption.name : caption.name + QStringLiteral(", ") + caption.unit;
    row.option->setAccessibleName(spoken);
    row.value->setAccessibleName(spoken);
  }
}

void StationView::SetFrame(const ShownFrame& frame) {
  for (int i = 0; i < kRows; ++i) {
    const QString& text = frame.values[static_cast<std::size_t>(i)];
    ValueBox* box = rows_[static_cast<std::size_t>(i)].value;
    box->setText(text);
    // The value box may draw the text shortened with an ellipsis, so the tool tip carries the
    // whole text.
    box->setToolTip(text);
  }
}

void StationView::SetChosen(int channel) {
  for (int i = 0; i < kRows; ++i) {
    const Row& row = rows_[static_cast<std::size_t>(i)];
    // In the exclusive group, checking one button unchecks the others. A channel outside 0 to
    // kRows−1 leaves the checked button unchanged and turns every box white.
    if (i == channel) row.option->setChecked(true);
    SetBackground(row.value, i == channel ? kLightYellow : kWhite);
  }
}

QList<QRadioButton*> StationView::buttons() const {
  QList<QRadioButton*> list;
  for (const Row& row : rows_) list.append(row.option);
  return list;
}

}  // namespace orva

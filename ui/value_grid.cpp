#include "value_grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "twips.h"
#include "vb_color.h"

namespace orva {

namespace {

constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kLightYellow = 0xC0FFFF;

struct RowPlace {
  bool rightColumn;
  int top;
};

// Two columns, two blocks: 0–6 upper left, 7–12 upper right, 13–16 lower
// right, 17–19 lower left; the place under channel 12 stays empty.
RowPlace PlaceOf(int channel) {
  constexpr int kUpper = 360;
  constexpr int kLower = 2400;
  constexpr int kPitch = 240;
  if (channel <= 6) return {false, kUpper + kPitch * channel};
  if (channel <= 12) return {true, kUpper + kPitch * (channel - 7)};
  if (channel <= 16) return {true, kLower + kPitch * (channel - 13)};
  return {false, kLower + kPitch * (channel - 17)};
}

void SetBackground(QLineEdit* box, quint32 bgr) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, FromBgr(bgr));
  box->setPalette(palette);
}

}  // namespace

ValueGrid::ValueGrid(QWidget* frame) {
  for (int i = 0; i < orva::kChannelCount; ++i) {
    const RowPlace place = PlaceOf(i);
    const int shift = place.rightColumn ? 3000 : 0;
    ChannelRow& row = rows_[static_cast<std::size_t>(i)];
    const QString index = QString::number(i);

    row.option = new QRadioButton(frame);
    row.option->setObjectName(QStringLiteral("Option1_") + index);
    row.option->setGeometry(TwipsRect(120 + shift, place.top, 255, 255));

    row.name = new QLabel(frame);
    row.name->setObjectName(QStringLiteral("Label1_") + index);
    row.name->setGeometry(TwipsRect(480 + shift, place.top, 1095, 255));

    row.value = new QLineEdit(frame);
    row.value->setObjectName(QStringLiteral("Text1_") + index);
    row.value->setGeometry(TwipsRect(1680 + shift, place.top, 735, 285));
    row.value->setReadOnly(true);
    row.value->setTextMargins(0, 0, 0, 0);
    SetBackground(row.value, kWhite);

    row.unit = new QLabel(frame);
    row.unit->setObjectName(QStringLiteral("Label2_") + index);
    row.unit->setGeometry(TwipsRect(2520 + shift, place.top, 375, 255));
  }
}

void ValueGrid::SetCaptions(int channel, const QString& name, const QString& unit) {
  const ChannelRow& r = row(channel);
  r.name->setText(name);
  r.unit->setText(unit);
}

void ValueGrid::SetValue(int channel, const QString& text) {
  row(channel).value->setText(text);
}

void ValueGrid::Highlight(int channel) {
  for (const ChannelRow& r : rows_) SetBackground(r.value, kWhite);
  SetBackground(row(channel).value, kLightYellow);
}

}  // namespace orva

#include "station_view.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>

#include "station/station_log.h"
#include "text_decoding.h"
#include "value_box.h"
#include "vb_color.h"

namespace orva {
namespace {

// The grid's colours: a fixed background, so the text's colour is fixed too.
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kLightYellow = 0xC0FFFF;

void SetBackground(ValueBox* box, quint32 bgr) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, FromBgr(bgr));
  palette.setColor(QPalette::Text, Qt::black);
  box->setPalette(palette);
}

QString OnOff(bool on) {
  return on ? QStringLiteral("on") : QStringLiteral("off");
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
    group_->addButton(row.option, i);
    row.value = new ValueBox(this);
    row.value->setObjectName(QStringLiteral("StationValue_") + index);
    row.value->setReadOnly(true);
    row.value->setTextMargins(0, 0, 0, 0);
    row.value->setFocusPolicy(Qt::ClickFocus);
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
  layout->setColumnStretch(2, 1);
  layout->setColumnStretch(6, 1);
  layout->setRowStretch(1 + kBitChannels, 1);
  connect(group_, &QButtonGroup::idClicked, this, &StationView::channelChosen);
}

void StationView::SetChannels(const StationChannels& channels) {
  title_->setText(LogText(channels.title));
  title_->setAccessibleName(QStringLiteral("Station title: ") + title_->text());
  for (int i = 0; i < kRows; ++i) {
    const bool bit = i >= kAnalogChannels;
    const auto index = static_cast<std::size_t>(bit ? i - kAnalogChannels : i);
    const QString name = LogText(bit ? channels.bitNames[index] : channels.analogNames[index]);
    const QString unit = LogText(bit ? channels.bitLabels[index] : channels.analogUnits[index]);
    const Row& row = rows_[static_cast<std::size_t>(i)];
    row.option->setText(name);
    row.unit->setText(unit);
    const QString spoken = unit.isEmpty() ? name : name + QStringLiteral(", ") + unit;
    row.option->setAccessibleName(spoken);
    row.value->setAccessibleName(spoken);
  }
}

void StationView::SetFrame(const StationFrame& frame) {
  const QString decimalPoint = QLocale().decimalPoint();
  for (int i = 0; i < kRows; ++i) {
    QString text;
    if (i < kAnalogChannels) {
      if (const auto& v = frame.values[static_cast<std::size_t>(i)]) {
        text = DisplayValue(*v, decimalPoint);
      }
    } else if (const auto& b = frame.bits[static_cast<std::size_t>(i - kAnalogChannels)]) {
      text = OnOff(*b);
    }
    ValueBox* box = rows_[static_cast<std::size_t>(i)].value;
    box->setText(text);
    box->setToolTip(text);
  }
}

void StationView::SetChosen(int channel) {
  for (int i = 0; i < kRows; ++i) {
    const Row& row = rows_[static_cast<std::size_t>(i)];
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

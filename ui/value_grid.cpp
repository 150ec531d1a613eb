#include "value_grid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "style/twips.h"
#include "value_box.h"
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

// The background is fixed, so the text colour is too: a dark desktop palette
// would otherwise put near-white text on the white box.
void SetBackground(QLineEdit* box, quint32 bgr) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, FromBgr(bgr));
  palette.setColor(QPalette::Text, Qt::black);
  box->setPalette(palette);
}

// An arrow key moves between the channel buttons and chooses the one it
// reaches. The buttons do that by themselves only when the one left is
// chosen; after Tab into the group, none may be.
class ArrowsChoose : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* button = qobject_cast<QRadioButton*>(watched);
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
        if (button != nullptr && !button->isChecked()) button->click();
        break;
      default:
        break;
    }
    return false;
  }
};

}  // namespace

ValueGrid::ValueGrid(QWidget* frame) {
  auto* arrows = new ArrowsChoose(frame);
  for (int i = 0; i < orva::kChannelCount; ++i) {
    const RowPlace place = PlaceOf(i);
    const int shift = place.rightColumn ? 3000 : 0;
    ChannelRow& row = rows_[static_cast<std::size_t>(i)];
    const QString index = QString::number(i);

    row.option = new QRadioButton(frame);
    row.option->setObjectName(QStringLiteral("Option1_") + index);
    row.option->setGeometry(TwipsRect(120 + shift, place.top, 255, 255));
    row.option->installEventFilter(arrows);

    row.name = new QLabel(frame);
    row.name->setObjectName(QStringLiteral("Label1_") + index);
    row.name->setGeometry(TwipsRect(480 + shift, place.top, 1095, 255));

    row.value = new ValueBox(frame);
    row.value->setObjectName(QStringLiteral("Text1_") + index);
    row.value->setGeometry(TwipsRect(1680 + shift, place.top, 735, 285));
    row.value->setReadOnly(true);
    row.value->setTextMargins(0, 0, 0, 0);
    // Selectable with the mouse, but not a stop of the Tab key.
    row.value->setFocusPolicy(Qt::ClickFocus);
    SetBackground(row.value, kWhite);

    row.unit = new QLabel(frame);
    row.unit->setObjectName(QStringLiteral("Label2_") + index);
    row.unit->setGeometry(TwipsRect(2520 + shift, place.top, 375, 255));

    QObject::connect(row.option, &QRadioButton::toggled, row.option, [this] { KeepOneTabStop(); });
  }
  KeepOneTabStop();
}

void ValueGrid::KeepOneTabStop() {
  const ChannelRow* stop = &rows_.front();
  for (const ChannelRow& r : rows_) {
    if (r.option->isChecked()) stop = &r;
  }
  for (const ChannelRow& r : rows_) {
    r.option->setFocusPolicy(&r == stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void ValueGrid::SetCaptions(int channel, const QString& name, const QString& unit) {
  const ChannelRow& r = row(channel);
  r.name->setText(name);
  r.unit->setText(unit);
  // The name is padded with blanks for the grid; a reader should not spell them.
  r.name->setAccessibleName(name.trimmed());
  const QString spoken = name.trimmed() + QStringLiteral(", ") + unit;
  r.option->setAccessibleName(spoken);
  r.value->setAccessibleName(spoken);
}

void ValueGrid::SetValue(int channel, const QString& text) {
  ValueBox* box = row(channel).value;
  box->setText(text);
  box->setToolTip(text);
}

void ValueGrid::Highlight(int channel) {
  for (const ChannelRow& r : rows_) SetBackground(r.value, kWhite);
  SetBackground(row(channel).value, kLightYellow);
}

}  // namespace orva

// The chart's channels as the user puts them together: the rows of one
// channel over the frame list, and Ctrl+click (or Ctrl+Space) on a channel
// button to add that channel to the chart or take it away again.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolTip>
#include <functional>

#include "channel_chart.h"
#include "decoder/channel_table.h"
#include "form1.h"
#include "text_decoding.h"
#include "value_grid.h"

namespace orva {
namespace {

// Takes a Ctrl+click or Ctrl+Space on a channel button away from the button,
// which would otherwise be checked and chart that channel alone; Ctrl with
// an arrow moves the focus to the next or previous channel without checking
// it, as the arrows alone do, so that the keyboard can reach a channel to add.
class AddChannelKeys final : public QObject {
 public:
  AddChannelKeys(QObject* parent, std::function<void(QObject*)> toggle,
                 std::function<void(QObject*, int)> move)
      : QObject(parent), toggle_(std::move(toggle)), move_(std::move(move)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier))
          return false;
        if (event->type() == QEvent::MouseButtonRelease) toggle_(watched);
        return true;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier)) return false;
        const bool press = event->type() == QEvent::KeyPress;
        switch (key->key()) {
          case Qt::Key_Space:
            if (press && !key->isAutoRepeat()) toggle_(watched);
            return true;
          case Qt::Key_Up:
          case Qt::Key_Left:
            if (press) move_(watched, -1);
            return true;
          case Qt::Key_Down:
          case Qt::Key_Right:
            if (press) move_(watched, 1);
            return true;
          default:
            return false;
        }
      }
      default:
        return false;
    }
  }

 private:
  std::function<void(QObject*)> toggle_;
  std::function<void(QObject*, int)> move_;
};

}  // namespace

void Form1::WatchChannelButtons() {
  const auto channelOf = [this](QObject* button) {
    for (int i = 0; i < kChannelCount; ++i) {
      if (grid_->row(i).option == button) return i;
    }
    return -1;
  };
  auto* keys = new AddChannelKeys(
      this,
      [this, channelOf](QObject* button) {
        if (const int channel = channelOf(button); channel >= 0) ToggleChartChannel(channel);
      },
      [this, channelOf](QObject* button, int step) {
        const int from = channelOf(button);
        if (from < 0) return;
        for (int k = 1; k < kChannelCount; ++k) {
          QRadioButton* next = grid_->row((from + step * k + kChannelCount) % kChannelCount).option;
          if (next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
          }
        }
      });
  for (int i = 0; i < kChannelCount; ++i) grid_->row(i).option->installEventFilter(keys);
}

void Form1::ToggleChartChannel(int channel) {
  QRadioButton* button = grid_->row(channel).option;
  if (!button->isEnabled()) return;
  const QList<int> charted = chart_->chartedChannels();
  if (!charted.isEmpty() && charted.first() == channel) return;  // the first stays
  if (charted.contains(channel)) {
    chart_->RemoveChannel(channel);
    return;
  }
  QString name;
  QString unit;
  QList<ChartRow> rows;
  if (station_) {
    StationChannelName(channel, name, unit);
    rows = StationHistoryRows(channel);
  } else {
    const ChannelInfo& info = Channels().at(static_cast<std::size_t>(channel));
    name = QString::fromStdString(TrimmedName(info));
    unit = QString::fromStdString(info.Unit);
    // A followed log is charted from its frames table, beyond the list.
    rows = follow_ ? FollowedRows(channel) : HistoryRows(channel);
  }
  if (!chart_->AddChannel(std::move(rows), channel, name, unit)) {
    const QStringList units = chart_->units();
    QToolTip::showText(
        button->mapToGlobal(QPoint(button->width() / 2, button->height())),
        tr("At most two units at once: the chart shows %1 and %2").arg(units.at(0), units.at(1)),
        button);
  }
}

QList<ChartRow> Form1::HistoryRows(int channel) const {
  const int n = combo1_->count();
  const QString decimalPoint = QLocale().decimalPoint();
  QList<ChartRow> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i) {
    ChartRow row;
    row.frame = combo1_->itemText(i);
    const int slot = row.frame.toInt();
    if (slot >= 0 && slot < orva::kSlotCount) {
      const orva::TelemetryRecord& record = state_->Records[static_cast<std::size_t>(slot)];
      row.value = record.Values[static_cast<std::size_t>(channel)];
      // A frame whose report did not carry the channel has no point.
      row.present = record.written.test(static_cast<std::size_t>(channel));
      if (slot >= 1 && std::size_t(slot) <= stamps_.size()) {
        const FrameStamp& stamp = stamps_[std::size_t(slot - 1)];
        row.segment = segments_[std::size_t(slot - 1)];
        if (stamp.time) row.time = double(stamp.time->seconds) + stamp.time->nanos * 1e-9;
      }
    } else {
      row.present = false;
    }
    if (row.present) row.data = DisplayValue(row.value, decimalPoint);
    rows.append(std::move(row));
  }
  return rows;
}

}  // namespace orva

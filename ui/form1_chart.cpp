// The chart's channels as the user puts them together: the rows of one
// channel over the frame list, and Ctrl+click (or Ctrl+Space) on a channel
// button to add that channel to the chart or take it away again.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolTip>
#include <functional>

#include "channel_chart.h"
#include "decoder/channel_table.h"
#include "form1.h"
#include "frame_source.h"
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
  const ChannelCaption caption = source_->Caption(channel);
  if (!chart_->AddChannel(source_->HistoryRows(channel), channel, caption.name.trimmed(),
                          caption.unit)) {
    const QStringList units = chart_->units();
    QToolTip::showText(
        button->mapToGlobal(QPoint(button->width() / 2, button->height())),
        tr("At most two units at once: the chart shows %1 and %2").arg(units.at(0), units.at(1)),
        button);
  }
}

}  // namespace orva

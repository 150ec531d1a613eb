#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "decoder/aprs_telemetry.h"

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace orva {

class FrameSource;
struct ShownFrame;
class ValueBox;

// A station's own channels, in place of ORVA's twenty-row grid: its title
// above, the five analog channels with name, calibrated value and unit, the
// eight bits with name, on or off, and label. Every row is named (by the
// station, or A1 … B8), none is left empty and unnamed. A button charts its
// channel (0 to 4 analog, 5 to 12 the bits), as the grid's buttons do.
class StationView : public QWidget {
  Q_OBJECT

 public:
  explicit StationView(QWidget* parent);

  // The source's title and the names and units of its first thirteen
  // channels: the analog ones, then the bits.
  void SetChannels(const FrameSource& source);
  // The frame's values; an empty box for a channel its report did not carry.
  void SetFrame(const ShownFrame& frame);
  // The charted channel: its button checked, its value light yellow.
  void SetChosen(int channel);

  QList<QRadioButton*> buttons() const;

 signals:
  void channelChosen(int channel);

 private:
  static constexpr int kRows = kAnalogChannels + kBitChannels;
  struct Row {
    QRadioButton* option = nullptr;
    ValueBox* value = nullptr;
    QLabel* unit = nullptr;
  };

  QLabel* title_ = nullptr;
  QButtonGroup* group_ = nullptr;
  std::array<Row, kRows> rows_{};
};

}  // namespace orva

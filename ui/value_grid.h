#pragma once

#include <QString>
#include <array>

#include "decoder/channel_table.h"

class QLabel;
class QRadioButton;
class QWidget;

namespace orva {

class ValueBox;

// The four controls of one channel's row.
struct ChannelRow {
  QRadioButton* option = nullptr;
  QLabel* name = nullptr;
  ValueBox* value = nullptr;
  QLabel* unit = nullptr;
};

// The twenty channel rows of the "Telemetry" frame: buttons, names, value
// boxes and units, placed in the frame that is given and owned by it.
class ValueGrid {
 public:
  explicit ValueGrid(QWidget* frame);

  const ChannelRow& row(int channel) const { return rows_.at(static_cast<std::size_t>(channel)); }

  // Also names the row's button and value box for screen readers.
  void SetCaptions(int channel, const QString& name, const QString& unit);
  // Shows the start of the text, whatever the box's width and style; the
  // whole text is the box's tool tip.
  void SetValue(int channel, const QString& text);
  // Light yellow behind the chosen channel's value, white behind the others.
  void Highlight(int channel);

 private:
  // Tab reaches the channel buttons at one button only, the chosen one (the
  // first while none is chosen); the arrow keys move within the group.
  void KeepOneTabStop();

  std::array<ChannelRow, orva::kChannelCount> rows_{};
};

}  // namespace orva

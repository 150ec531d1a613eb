#pragma once

#include <QString>
#include <array>

#include "decoder/channel_table.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace orva {

// The four controls of one channel's row.
struct ChannelRow {
  QRadioButton* option = nullptr;
  QLabel* name = nullptr;
  QLineEdit* value = nullptr;
  QLabel* unit = nullptr;
};

// The twenty channel rows of the "Telemetry" frame: buttons, names, value
// boxes and units, placed in the frame that is given and owned by it.
class ValueGrid {
 public:
  explicit ValueGrid(QWidget* frame);

  const ChannelRow& row(int channel) const { return rows_.at(static_cast<std::size_t>(channel)); }

  void SetCaptions(int channel, const QString& name, const QString& unit);
  void SetValue(int channel, const QString& text);
  // Light yellow behind the chosen channel's value, white behind the others.
  void Highlight(int channel);

 private:
  std::array<ChannelRow, orva::kChannelCount> rows_{};
};

}  // namespace orva

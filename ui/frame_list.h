#pragma once

#include <QComboBox>

namespace orva {

// The frame list. Screen readers hear it as "Frame, 3 of 58": its name and
// the chosen entry's place among all entries, not the bare frame number that
// a combo box would give as its name and value.
class FrameList : public QComboBox {
  Q_OBJECT

 public:
  explicit FrameList(QWidget* parent = nullptr);

  // "3 of 58", or "" while no entry is chosen.
  QString spokenPosition() const;
};

}  // namespace orva

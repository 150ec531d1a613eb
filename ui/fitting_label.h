#pragma once

#include <QFont>
#include <QLabel>

namespace orva {

// A one-line label that shows its whole text: a text too wide for the room
// is drawn in a smaller font, as far as it still reads ("W1ABC-11" where the
// designed font has room for "ORVA-1"). A text that fits is drawn exactly as
// a plain label draws it.
class FittingLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // The font the text is drawn in now.
  QFont fittedFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool Fits(const QFont& font) const;
};

}  // namespace orva

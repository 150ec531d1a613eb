#pragma once

#include <QLineEdit>
#include <QMargins>
#include <QString>

class QPaintEvent;

namespace orva {

// A small box that shows its whole text, whatever the desktop's style and
// scale: when the text is wider than the box, the margins inside the box
// tighten and then the font shrinks, down to a size that still reads. A text
// too long even then ends in a visible ellipsis ("0.33333…") rather than
// being cut into a different number. The box's text stays whole for copying
// and for screen readers; only what is drawn is shortened.
class ValueBox : public QLineEdit {
  Q_OBJECT

 public:
  // Editable fields never lose characters: they only tighten and shrink,
  // and scroll as usual beyond that.
  enum class Overflow { Ellipsis, Scroll };

  explicit ValueBox(QWidget* parent = nullptr, Overflow overflow = Overflow::Ellipsis);

  // What the box draws: its text, or the text's start and an ellipsis.
  QString shownText() const { return shown_; }

  // The width the text may take inside the box with the font and margins it
  // has now, in the box's own (logical) pixels.
  int textRoom() const;

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int RoomFor(const QMargins& margins) const;
  bool Fits(const QString& text, const QFont& font, const QMargins& margins) const;
  void Refit();

  Overflow overflow_;
  QString shown_;
  bool fitting_ = false;
};

}  // namespace orva

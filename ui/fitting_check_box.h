#pragma once

#include <QCheckBox>
#include <QString>

namespace orva {

// A check box whose label stays whole in the room the layout gives it: where
// a style draws a wider indicator or wider spacing (HighContrast), the
// label's font shrinks as far as it still reads, as the value boxes' do.
class FittingCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  FittingCheckBox(const QString& text, QWidget* parent);

  // Whether the label shows whole with this font in the room the style
  // leaves it beside the indicator.
  bool LabelFits(const QFont& font) const;

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Refit();

  bool fitting_ = false;
};

}  // namespace orva

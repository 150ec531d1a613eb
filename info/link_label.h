#pragma once

#include <QLabel>

namespace orva {

// A label that looks like a link (the palette's link colour, underlined, pointing hand) and
// reports a left click that is released over it.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FollowLinkColour();

  bool pressed_ = false;
};

}  // namespace orva

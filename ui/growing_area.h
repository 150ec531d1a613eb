#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace orva {

// How a control follows the window when it grows beyond its default size:
// the share (0 to 1) of the extra width and height that moves its left and
// top edges, and that widens and heightens it.
struct Growth {
  double moveX = 0;
  double growWidth = 0;
  double moveY = 0;
  double growHeight = 0;
};

// The window's inner area. At its default size every control sits where the
// layout tables put it; extra room goes to the controls by their Growth, and
// below the default size the area does not shrink (the window scrolls it).
class GrowingArea : public QWidget {
  Q_OBJECT

 public:
  GrowingArea(const QSize& defaultSize, QWidget* parent = nullptr);

  // widget keeps geometry (relative to its parent, which lies in this area)
  // at the default size and follows growth beyond it.
  void Follow(QWidget* widget, const QRect& geometry, Growth growth);

  QSize sizeHint() const override { return defaultSize_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Placed {
    QWidget* widget;
    QRect geometry;
    Growth growth;
  };

  void PlaceAll();

  QSize defaultSize_;
  std::vector<Placed> placed_;
};

}  // namespace orva

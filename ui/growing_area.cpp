#include "growing_area.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace orva {

GrowingArea::GrowingArea(const QSize& defaultSize, QWidget* parent)
    : QWidget(parent), defaultSize_(defaultSize) {
  setMinimumSize(defaultSize_);
}

void GrowingArea::Follow(QWidget* widget, const QRect& geometry, Growth growth) {
  placed_.push_back({widget, geometry, growth});
  widget->setGeometry(geometry);
}

void GrowingArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceAll();
}

void GrowingArea::PlaceAll() {
  const int extraWidth = std::max(0, width() - defaultSize_.width());
  const int extraHeight = std::max(0, height() - defaultSize_.height());
  // Shares of whole pixels, so that edges that meet at the default size
  // (the chart's frame and the pane below it) still meet when grown.
  const auto share = [](double part, int extra) { return int(std::lround(part * extra)); };
  for (const Placed& p : placed_) {
    const QRect& g = p.geometry;
    const int left = g.left() + share(p.growth.moveX, extraWidth);
    const int top = g.top() + share(p.growth.moveY, extraHeight);
    const int right = g.left() + g.width() + share(p.growth.moveX + p.growth.growWidth, extraWidth);
    const int bottom =
        g.top() + g.height() + share(p.growth.moveY + p.growth.growHeight, extraHeight);
    p.widget->setGeometry(QRect(left, top, right - left, bottom - top));
  }
}

}  // namespace orva

#include "window_placement.h"

#include <QScreen>
#include <QWidget>

namespace orva {

namespace {

int PlacedStart(int length, int areaStart, int areaLength) {
  if (length > areaLength) return areaStart;
  return areaStart + (areaLength - length) / 2;
}

}  // namespace

QPoint PlacedTopLeft(const QSize& frame, const QRect& available) {
  return QPoint(PlacedStart(frame.width(), available.left(), available.width()),
                PlacedStart(frame.height(), available.top(), available.height()));
}

void PlaceOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  // Before the window manager has framed the window, its frame is the window
  // itself; the window is placed again once the frame is known. A window
  // larger than the screen shrinks to the largest size that fits (its
  // contents then scroll), so that its title bar and edges can be reached.
  const QRect available = screen->availableGeometry();
  const QSize frameExtra = window->frameGeometry().size() - window->size();
  const QSize fitting = window->size().boundedTo(available.size() - frameExtra);
  if (fitting != window->size() && !window->isMaximized() && !window->isFullScreen()) {
    window->resize(fitting);
  }
  window->move(PlacedTopLeft(window->frameGeometry().size(), available));
}

}  // namespace orva

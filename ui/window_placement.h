#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace orva {

// Where a window's outer frame (title bar and menu bar included) goes on a
// screen's available area: centred along each direction in which it fits,
// otherwise against the area's left or top edge, so that the title bar and
// the menu bar are always reachable.
QPoint PlacedTopLeft(const QSize& frame, const QRect& available);

// Moves a top-level window there, on the screen it is on.
void PlaceOnScreen(QWidget* window);

}  // namespace orva

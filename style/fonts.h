#pragma once

#include <QFont>

namespace orva {

// The windows are laid out for "MS Sans Serif" at 96 dots per inch. Liberation Sans has nearly
// its widths, so texts fit their fixed boxes; DejaVu Sans is the fallback. The size is set in
// pixels because the boxes are fixed in pixels, whatever the screen's dots per inch.
QFont MsSansSerif(qreal points, bool bold = false);

// "Courier" of the original layout: Liberation Mono has the widths of Courier New; DejaVu Sans
// Mono is the fallback. Sized in pixels like MsSansSerif.
QFont CourierFont(qreal points);

// How far a box's text may shrink to fit the box under a wider style: below
// this a text no longer reads well on a desktop screen (about 6 pt).
constexpr int kSmallestReadablePixelSize = 8;

// The font's size in pixels, also where it was given in points.
int PixelSizeOf(const QFont& font);

}  // namespace orva

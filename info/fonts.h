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

}  // namespace orva

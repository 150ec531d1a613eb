#pragma once

#include <QFont>

namespace orva {

// "Courier" of the original layout: Liberation Mono has the widths of Courier
// New; DejaVu Sans Mono is the fallback. Sized in pixels like the other fonts,
// since the boxes are fixed in pixels.
QFont CourierFont(qreal points);

}  // namespace orva

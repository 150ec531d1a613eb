#pragma once

#include <QPalette>

namespace orva {

// A dark desktop palette of the usual kind: light text on dark grey. The
// window's fixed colours are checked against it, and ORVA_DARK_PALETTE=1
// starts the program with it under the Fusion style (for screenshots of the
// window on a dark desktop).
QPalette DarkPalette();

}  // namespace orva

#pragma once

#include <QIcon>

namespace orva {

// The program's window icon, the spacecraft on a night-blue tile. Set as the application's
// icon, it is also the icon of the Info window.
QIcon AppIcon();

}  // namespace orva

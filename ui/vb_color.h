#pragma once

#include <QColor>
#include <QtGlobal>

namespace orva {

// Colours travel through the program as &HBBGGRR numbers: red in the low byte, blue in the
// third. The high byte is not a colour channel and is ignored.
inline QColor FromBgr(quint32 bgr) {
  return QColor(int(bgr & 0xFFu), int((bgr >> 8) & 0xFFu), int((bgr >> 16) & 0xFFu));
}

}  // namespace orva

#pragma once

#include <QRect>

namespace orva {

// The layout tables are in twips; at 96 dots per inch a pixel is 15 twips. A position between
// two pixels goes to the nearer one, the rule of both windows' layouts.
inline constexpr int TwipsToPx(int twips) {
  return (twips + 7) / 15;
}

inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPx(left), TwipsToPx(top), TwipsToPx(width), TwipsToPx(height));
}

}  // namespace orva

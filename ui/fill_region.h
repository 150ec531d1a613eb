#pragma once

#include <QImage>
#include <QtGlobal>

namespace orva {

inline constexpr int kSolidFill = 8;

// Flood fill: paints the 4-connected area around (x, y) that is bounded by pixels of
// borderColour. Style 8 paints every pixel of it; styles 0 to 5 paint hatch lines (horizontal,
// vertical, forward diagonal, backward diagonal, cross, diagonal cross) and leave the pixels
// between them as they were. Any other style paints nothing. Colours are &HBBGGRR numbers.
// Nothing happens when the start pixel has the border colour or lies outside the image.
void FillRegion(QImage& image, int x, int y, quint32 colour, quint32 borderColour, int style);

}  // namespace orva

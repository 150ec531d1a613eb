#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

namespace orva {

// The picture of the Info dialog, 193 × 191 pixels: the spacecraft above the earth's rim.
QImage InfoPicture();

// The spacecraft, a cube with two solar panels and a whip antenna, fitted into box.
void PaintSpacecraft(QPainter& painter, const QRectF& box);

}  // namespace orva

/*
 * Paints the Info picture by hand: a gradient sky, a star field from a fixed seeded sequence, the
 * upper rim of a large earth disc, a dashed tilted orbit, the spacecraft and a caption.
 * PaintSpacecraft draws in a model space of 100 × 100 units, scales it into its box and saves and
 * restores the painter around it. InfoPicture can therefore place it with a translation and
 * rotation of its own.
 */
#include "spacecraft.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtGlobal>

#include "style/fonts.h"

namespace orva {

namespace {

// Pen widths are in units, so they scale with the drawing. A 27-wide panel at x = 4 gets grid
// lines at 10.75, 17.5 and 24.25, plus one across its middle.
void PaintPanel(QPainter& painter, const QRectF& panel, qreal unit) {
  painter.setPen(QPen(QColor(190, 200, 215), unit));
  QLinearGradient shine(panel.topLeft(), panel.bottomRight());
  shine.setColorAt(0, QColor(60, 100, 200));
  shine.setColorAt(1, QColor(20, 40, 120));
  painter.setBrush(shine);
  painter.drawRect(panel);
  painter.setPen(QPen(QColor(120, 150, 220), unit * 0.6));
  for (int i = 1; i < 4; ++i) {
    const qreal x = panel.left() + panel.width() * i / 4;
    painter.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
  }
  const qreal y = panel.center().y();
  painter.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
}

}  // namespace

void PaintSpacecraft(QPainter& painter, const QRectF& box) {
  painter.save();
  painter.translate(box.topLeft());
  // A 90 × 90 box gives a scale of 0.9, so a 1-unit pen is 0.9 pixels wide; a box that is not
  // square stretches the craft.
  painter.scale(box.width() / 100.0, box.height() / 100.0);
  painter.setRenderHint(QPainter::Antialiasing);
  constexpr qreal kUnit = 1.0;

  // Antenna first, so the body covers its foot.
  painter.setPen(QPen(QColor(220, 220, 230), 1.6 * kUnit, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(54, 36), QPointF(54, 10));
  painter.drawLine(QPointF(46, 40), QPointF(30, 22));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(230, 60, 50));
  painter.drawEllipse(QPointF(54, 9), 3.2, 3.2);

  // The struts come before the panels and the body, which cover their ends.
  painter.setPen(QPen(QColor(170, 170, 180), 2 * kUnit));
  painter.drawLine(QPointF(30, 52), QPointF(40, 52));
  painter.drawLine(QPointF(68, 48), QPointF(76, 48));
  PaintPanel(painter, QRectF(4, 42, 27, 20), kUnit);
  PaintPanel(painter, QRectF(75, 38, 23, 20), kUnit);

  // The top and side faces are the front face's edges shifted by (8, −8): a plain oblique view of
  // the cube.
  const QPolygonF top({{38, 40}, {62, 40}, {70, 32}, {46, 32}});
  const QPolygonF side({{62, 40}, {70, 32}, {70, 56}, {62, 64}});
  const QRectF front(38, 40, 24, 24);
  painter.setPen(QPen(QColor(90, 60, 10), 0.8 * kUnit));
  painter.setBrush(QColor(250, 215, 110));
  painter.drawPolygon(top);
  painter.setBrush(QColor(170, 120, 30));
  painter.drawPolygon(side);
  QLinearGradient foil(front.topLeft(), front.bottomRight());
  foil.setColorAt(0, QColor(245, 190, 60));
  foil.setColorAt(1, QColor(200, 140, 30));
  painter.setBrush(foil);
  painter.drawRect(front);
  painter.setBrush(QColor(40, 40, 50));
  painter.drawEllipse(front.center(), 5, 5);
  painter.restore();
}

// The sky fills every pixel first, since a new QImage holds undefined data.
QImage InfoPicture() {
  constexpr int kWidth = 193;
  constexpr int kHeight = 191;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0, QColor(4, 8, 30));
  sky.setColorAt(1, QColor(18, 34, 90));
  painter.fillRect(image.rect(), sky);

  // A fixed sequence, so the stars stand in the same places every time.
  quint32 seed = 20071215u;
  // This is a linear congruential step that wraps at 2^32. The low eight bits are dropped because
  // they repeat with short periods, and the rest is taken modulo range, giving 0 to range − 1.
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return int((seed >> 8) % quint32(range));
  };
  // Each star takes three draws in this order, so changing the count or the order moves every
  // later star.
  for (int i = 0; i < 70; ++i) {
    const int x = next(kWidth);
    const int y = next(kHeight);
    // The shade runs from 150 to 255, and its blue is 30 higher, capped at 255.
    const int shade = 150 + next(106);
    painter.fillRect(QRect(x, y, 1, 1), QColor(shade, shade, qMin(255, shade + 30)));
  }

  // The disc's top lies at y = 330 − 230 = 100, so only its upper arc shows in the 191-pixel-high
  // image.
  const QPointF earthCentre(30, 330);
  const qreal earthRadius = 230;
  QRadialGradient ocean(earthCentre + QPointF(60, -120), earthRadius * 1.2);
  ocean.setColorAt(0, QColor(70, 140, 230));
  ocean.setColorAt(1, QColor(10, 40, 110));
  painter.setPen(QPen(QColor(150, 200, 255, 170), 4));
  painter.setBrush(ocean);
  painter.drawEllipse(earthCentre, earthRadius, earthRadius);

  painter.setPen(QPen(QColor(200, 220, 255, 140), 1, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  painter.save();
  painter.translate(96, 78);
  painter.rotate(-14);
  painter.drawEllipse(QPointF(0, 0), 92, 30);
  painter.restore();

  painter.save();
  painter.translate(110, 60);
  painter.rotate(-12);
  // A 90-unit box around the origin centres the craft on (110, 60), tilted by 12 degrees.
  PaintSpacecraft(painter, QRectF(-45, -45, 90, 90));
  painter.restore();

  painter.setPen(QColor(235, 240, 255));
  painter.setFont(MsSansSerif(13.5, true));
  painter.drawText(QRect(0, kHeight - 30, kWidth - 10, 24), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("ORVA"));
  painter.end();
  return image;
}

}  // namespace orva

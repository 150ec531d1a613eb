#include "face_diagram.h"

#include <QPainter>
#include <QPoint>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "style/fonts.h"
#include "vb_color.h"

namespace orva {

namespace {

constexpr quint32 kBlack = 0x000000;
constexpr quint32 kWhite = 0xFFFFFF;

// Pixels of a straight line, both ends included; consecutive pixels touch at a side or a corner.
std::vector<QPoint> LinePixels(QPoint from, QPoint to) {
  std::vector<QPoint> pixels;
  const int dx = std::abs(to.x() - from.x());
  const int dy = -std::abs(to.y() - from.y());
  const int stepX = from.x() < to.x() ? 1 : -1;
  const int stepY = from.y() < to.y() ? 1 : -1;
  int error = dx + dy;
  QPoint p = from;
  while (true) {
    pixels.push_back(p);
    if (p == to) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      p.rx() += stepX;
    }
    if (twice <= dx) {
      error += dx;
      p.ry() += stepY;
    }
  }
  return pixels;
}

// Pixels of the ellipse inscribed in the rectangle left..right × top..bottom (inclusive), as
// one closed 8-connected curve. An odd width or height puts the centre between two pixels; the
// right or lower half then moves over by one so that both edges are reached.
std::vector<QPoint> EllipsePixels(int left, int top, int right, int bottom) {
  const int rx = (right - left) / 2;
  const int ry = (bottom - top) / 2;
  const int centreLeft = left + rx;
  const int centreRight = right - rx;
  const int centreTop = top + ry;
  const int centreBottom = bottom - ry;
  std::vector<QPoint> pixels;
  auto plotQuadrants = [&](int x, int y) {
    pixels.emplace_back(centreRight + x, centreTop - y);
    pixels.emplace_back(centreLeft - x, centreTop - y);
    pixels.emplace_back(centreLeft - x, centreBottom + y);
    pixels.emplace_back(centreRight + x, centreBottom + y);
  };
  if (rx == 0 || ry == 0) {
    for (QPoint p : LinePixels(QPoint(left, top), QPoint(right, bottom))) pixels.push_back(p);
    return pixels;
  }
  // Midpoint algorithm: steps along x while the curve is flatter than 45 degrees, then along y.
  const double rx2 = double(rx) * rx;
  const double ry2 = double(ry) * ry;
  int x = 0;
  int y = ry;
  double decision = ry2 - rx2 * ry + 0.25 * rx2;
  while (ry2 * x < rx2 * y) {
    plotQuadrants(x, y);
    ++x;
    if (decision < 0) {
      decision += 2 * ry2 * x + ry2;
    } else {
      --y;
      decision += 2 * ry2 * x - 2 * rx2 * y + ry2;
    }
  }
  decision = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1.0) * (y - 1.0) - rx2 * ry2;
  while (y >= 0) {
    plotQuadrants(x, y);
    --y;
    if (decision > 0) {
      decision += rx2 - 2 * rx2 * y;
    } else {
      ++x;
      decision += 2 * ry2 * x - 2 * rx2 * y + rx2;
    }
  }
  return pixels;
}

double ScreenAngle(double dx, double dyDown) {
  const double angle = std::atan2(-dyDown, dx);
  return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

// The drawing's geometry is in pixels at a device pixel ratio of 1. At a higher ratio the
// same geometry is drawn into an image of as many more pixels: coordinates are scaled before
// the curves are traced, and lines are as many pixels wide as a pixel of the geometry is.
struct Scale {
  qreal ratio = 1;
  int penWidth = 1;

  explicit Scale(qreal dpr) : ratio(dpr), penWidth(std::max(1, qRound(dpr))) {}
  QPoint operator()(QPoint p) const { return QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio)); }
  int operator()(int length) const { return qRound(length * ratio); }
};

void Plot(QImage& image, QPoint p, QRgb colour, int penWidth = 1) {
  const int before = (penWidth - 1) / 2;
  for (int dy = -before; dy < penWidth - before; ++dy) {
    for (int dx = -before; dx < penWidth - before; ++dx) {
      const QPoint q = p + QPoint(dx, dy);
      if (image.rect().contains(q)) image.setPixel(q, colour);
    }
  }
}

// The part of the inscribed ellipse that runs counter-clockwise on the screen from the ray
// through start to the ray through end, both rays from the rectangle's centre. Every pixel of
// the curve lies in the direction it is seen in from the centre, so selecting pixels by that
// direction follows the rays exactly.
void DrawArc(QImage& image, const Scale& scale, QPoint corner1, QPoint corner2, QPoint start,
             QPoint end, QRgb colour) {
  corner1 = scale(corner1);
  corner2 = scale(corner2);
  start = scale(start);
  end = scale(end);
  const int left = std::min(corner1.x(), corner2.x());
  const int right = std::max(corner1.x(), corner2.x());
  const int top = std::min(corner1.y(), corner2.y());
  const int bottom = std::max(corner1.y(), corner2.y());
  const double cx = (left + right) / 2.0;
  const double cy = (top + bottom) / 2.0;
  const double from = ScreenAngle(start.x() - cx, start.y() - cy);
  double span = ScreenAngle(end.x() - cx, end.y() - cy) - from;
  if (span < 0) span += 2 * std::numbers::pi;
  if (span == 0) span = 2 * std::numbers::pi;  // the same ray twice: the whole ellipse
  constexpr double kTolerance = 1e-9;
  for (QPoint p : EllipsePixels(left, top, right, bottom)) {
    double offset = ScreenAngle(p.x() - cx, p.y() - cy) - from;
    if (offset < 0) offset += 2 * std::numbers::pi;
    if (offset <= span + kTolerance) Plot(image, p, colour, scale.penWidth);
  }
}

bool BlackAround(const QImage& image, QPoint p) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint q = p + QPoint(dx, dy);
      if (image.rect().contains(q) && (image.pixel(q) & 0xFFFFFFu) == 0) return true;
    }
  }
  return false;
}

// A line from the point where the dividing lines meet out to the outline. Some of the given end
// points lie a pixel or two inside the outline, which would let one face's fill run into the
// next; such a line is carried on along its own direction until it touches the outline.
void DrawDividingLine(QImage& image, const Scale& scale, QPoint meeting, QPoint end) {
  meeting = scale(meeting);
  end = scale(end);
  // The lines drawn before touch each other near the meeting point.
  const int kNearMeeting = scale(2) + scale.penWidth - 1;
  const double kMaxReach = scale(6);
  const QImage before = image;
  const QRgb black = FromBgr(kBlack).rgb();
  auto touchesOutline = [&](QPoint p) {
    const QPoint fromMeeting = p - meeting;
    return std::max(std::abs(fromMeeting.x()), std::abs(fromMeeting.y())) > kNearMeeting &&
           BlackAround(before, p);
  };
  bool touched = false;
  for (QPoint p : LinePixels(meeting, end)) {
    Plot(image, p, black, scale.penWidth);
    touched = touched || touchesOutline(p);
  }
  if (touched) return;
  const QPointF direction = QPointF(end - meeting);
  const double length = std::hypot(direction.x(), direction.y());
  if (length == 0) return;
  const QPoint far = end + (direction * (kMaxReach / length)).toPoint();
  for (QPoint p : LinePixels(end, far)) {
    Plot(image, p, black, scale.penWidth);
    if (touchesOutline(p)) break;
  }
}

// A face's label stays readable on its face: white on dark colours, black on the rest. The
// colour is compared as the signed number it is elsewhere in the program, so values with the
// high bit set count as below the limit.
quint32 LabelColour(quint32 faceColour) {
  constexpr qint32 kDarkBelow = 49344;  // &H00C0C0
  return static_cast<qint32>(faceColour) < kDarkBelow ? kWhite : kBlack;
}

struct Face {
  quint32 colour;
  QPoint fillAt;
  QPoint labelAt;
  const char* label;
};

}  // namespace

FaceDiagram::FaceDiagram(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Picture1"));
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setLineWidth(kBorder);
  setFixedSize(sizeHint());
  image_ = BlankImage(devicePixelRatioF());
}

QSize FaceDiagram::sizeHint() const {
  return QSize(kImageWidth + 2 * kBorder, kImageHeight + 2 * kBorder);
}

QImage FaceDiagram::BlankImage(qreal dpr) {
  const Scale scale(dpr);
  QImage image(scale(kImageWidth), scale(kImageHeight), QImage::Format_RGB32);
  image.fill(FromBgr(kBackColour));
  image.setDevicePixelRatio(dpr);
  return image;
}

void FaceDiagram::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  // On a screen of another pixel ratio the same drawing is made again at that ratio, so that
  // it stays sharp instead of being scaled as a bitmap.
  if (!qFuzzyCompare(image_.devicePixelRatio(), devicePixelRatioF())) {
    image_ = faces_ ? Render(*faces_, devicePixelRatioF()) : BlankImage(devicePixelRatioF());
  }
  QPainter painter(this);
  painter.drawImage(contentsRect().topLeft(), image_);
}

void FaceDiagram::DrawFaceDiagram(quint32 plusX, quint32 plusY, quint32 plusZ, quint32 minusX,
                                  quint32 minusY, quint32 minusZ) {
  faces_ = FaceColours{plusX, plusY, plusZ, minusX, minusY, minusZ};
  image_ = Render(*faces_, devicePixelRatioF());
  update();
}

QImage FaceDiagram::Render(const FaceColours& colours, qreal dpr) {
  const Scale scale(dpr);
  QImage image = BlankImage(dpr);
  const QRgb black = FromBgr(kBlack).rgb();
  QFont font = MsSansSerif(9.75, true);
  // Without smoothing a label is made of its own colour only, like the outlines.
  font.setStyleStrategy(QFont::NoAntialias);

  auto drawFaces = [&](const Face(&faces)[3]) {
    for (const Face& face : faces) {
      const QPoint fillAt = scale(face.fillAt);
      FillRegion(image, fillAt.x(), fillAt.y(), face.colour, kBlack, kSolidFill);
      // The painter works in the geometry's pixels and draws at the image's ratio.
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(FromBgr(LabelColour(face.colour)));
      painter.drawText(face.labelAt + QPoint(0, painter.fontMetrics().ascent()),
                       QString::fromLatin1(face.label));
    }
  };
  const auto [plusX, plusY, plusZ, minusX, minusY, minusZ] = colours;

  // The upper drawing: a dome over the front half of a flat rim, cut into three faces by the
  // lines that meet at (110, 50).
  DrawArc(image, scale, {40, 10}, {180, 180}, {180, 80}, {40, 80}, black);
  DrawArc(image, scale, {40, 100}, {180, 60}, {40, 80}, {180, 80}, black);
  DrawDividingLine(image, scale, {110, 50}, {110, 98});
  DrawDividingLine(image, scale, {110, 50}, {60, 36});
  DrawDividingLine(image, scale, {110, 50}, {160, 34});
  drawFaces({{plusX, {80, 60}, {70, 60}, "+X"},
             {plusY, {140, 60}, {130, 60}, "+Y"},
             {plusZ, {110, 30}, {100, 20}, "+Z"}});

  // The lower drawing: a bowl under the back half of a flat rim, cut at (110, 168).
  DrawArc(image, scale, {40, 70}, {180, 210}, {40, 140}, {210, 140}, black);
  DrawArc(image, scale, {38, 120}, {180, 170}, {210, 140}, {40, 140}, black);
  DrawDividingLine(image, scale, {110, 168}, {110, 118});
  DrawDividingLine(image, scale, {110, 168}, {60, 186});
  DrawDividingLine(image, scale, {110, 168}, {160, 188});
  drawFaces({{minusX, {80, 160}, {70, 140}, "-X"},
             {minusY, {140, 160}, {130, 140}, "-Y"},
             {minusZ, {110, 190}, {100, 180}, "-Z"}});
  return image;
}

}  // namespace orva

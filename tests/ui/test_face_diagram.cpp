/*
 * Tests the face diagram widget and its flood fill by checking pixels against a geometry of dome,
 * bowl, rims and six lines that is rebuilt here. Each pixel is sorted once into one of the six
 * faces or the outside; pixels too near a drawn curve or line are left unsorted and never checked.
 * The sorting is built on first use through Pixels() and reused by every later test and data row.
 * The face tests draw through FaceDiagram and read pixels back as 24-bit values with At. The fill
 * tests draw grey canvases with one-pixel boxes and call FillRegion directly.
 */
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

#include "ui/face_diagram.h"
#include "ui/fill_region.h"
#include "ui/vb_color.h"

using orva::FaceDiagram;
using orva::FillRegion;
using orva::FromBgr;

namespace {

using FaceColours = std::array<quint32, 6>;  // +X, +Y, +Z, -X, -Y, -Z

constexpr quint32 kBlack = 0x000000;
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kGrey = 0xE0E0E0;

QRgb Rgb(quint32 bgr) {
  return FromBgr(bgr).rgb();
}
// Packs the pixel's red into the low byte, green into the middle byte and blue into the high byte,
// so the result can be compared directly with kBlack, kWhite, kGrey and the face colours.
quint32 At(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return quint32(qRed(p)) | quint32(qGreen(p)) << 8 | quint32(qBlue(p)) << 16;
}

// The geometry of the diagram, worked out here from the drawing's description rather than taken
// from the program: the curves and lines, and which face a point belongs to.
struct Ellipse {
  // Axis-aligned ellipse given by centre and radii in image pixels.
  double cx, cy, rx, ry;
  // Points on the curve count as inside: for kDome, (180, 95) gives u = 70 / 70 = 1 and v = 0, so
  // the sum is exactly 1.
  bool Contains(double x, double y) const {
    const double u = (x - cx) / rx;
    const double v = (y - cy) / ry;
    return u * u + v * v <= 1.0;
  }
};
constexpr Ellipse kDome{110, 95, 70, 85};
constexpr Ellipse kUpperRim{110, 80, 70, 20};
constexpr Ellipse kBowl{110, 140, 70, 70};
constexpr Ellipse kLowerRim{109, 145, 71, 25};

// Straight line from a to b in image pixels.
struct Segment {
  QPointF a, b;
};
// As the drawing gives them, and as the outline test expects them drawn.
const std::array<Segment, 6> kDrawnLines{{{{110, 98}, {110, 50}},
                                          {{110, 50}, {60, 36}},
                                          {{110, 50}, {160, 34}},
                                          {{110, 168}, {110, 118}},
                                          {{110, 168}, {60, 186}},
                                          {{110, 168}, {160, 188}}}};
// Where they may end up once carried on to the outline.
const std::array<Segment, 6> kLines{{{{110, 50}, {110, 100}},
                                     {{110, 50}, {56, 35}},
                                     {{110, 50}, {160, 34}},
                                     {{110, 168}, {110, 118}},
                                     {{110, 168}, {55, 188}},
                                     {{110, 168}, {160, 189}}}};

// Projects p onto the line through a and b and clamps the parameter to [0, 1], so a point beyond
// an end is measured to that end. A segment with a == b would divide by zero.
double DistanceToSegment(QPointF p, const Segment& s) {
  const QPointF d = s.b - s.a;
  double t = QPointF::dotProduct(p - s.a, d) / QPointF::dotProduct(d, d);
  t = std::clamp(t, 0.0, 1.0);
  const QPointF q = s.a + t * d - p;
  return std::hypot(q.x(), q.y());
}

// The result is only used against kMargin, so returning a lower bound above 4 is enough for the
// 2.5 test. Example: the centre of kDome has f = 0, so the bound is 70, which is also the true
// distance.
double DistanceToEllipse(QPointF p, const Ellipse& e) {
  // A point at scale f of the ellipse is at least |f - 1| times the shorter radius away from it;
  // only points that may be near need the search along the curve.
  const double f = std::hypot((p.x() - e.cx) / e.rx, (p.y() - e.cy) / e.ry);
  const double atLeast = std::abs(f - 1) * std::min(e.rx, e.ry);
  if (atLeast > 4) return atLeast;
  // Samples the whole curve in 1440 steps of a quarter degree; on kDome's longer radius of 85 a
  // step covers about 0.37 pixels.
  double best = 1e9;
  for (int i = 0; i < 1440; ++i) {
    const double t = i * std::numbers::pi / 720;
    best = std::min(
        best, std::hypot(e.cx + e.rx * std::cos(t) - p.x(), e.cy + e.ry * std::sin(t) - p.y()));
  }
  return best;
}

// Uses the extended segments of kLines and all four full ellipses, so a pixel whose colour depends
// on where a stroke lands is never checked.
bool NearOutline(int x, int y) {
  constexpr double kMargin = 2.5;
  const QPointF p(x, y);
  for (const Segment& s : kLines) {
    if (DistanceToSegment(p, s) < kMargin) return true;
  }
  for (const Ellipse& e : {kDome, kUpperRim, kBowl, kLowerRim}) {
    if (DistanceToEllipse(p, e) < kMargin) return true;
  }
  return false;
}

// Listed in the same order as FaceColours and kLabelBoxes, so a Face value is also an index into
// both.
enum Face { kPlusX, kPlusY, kPlusZ, kMinusX, kMinusY, kMinusZ, kOutside };

Face FaceOf(double x, double y) {
  // Above y = 80 the dome bounds the upper part, below it the upper rim does. Points in neither
  // fall through to the lower part.
  const bool upper = y <= 80 ? kDome.Contains(x, y) : kUpperRim.Contains(x, y);
  if (upper) {
    // The cut follows the two upper slanted lines: at x = 60 it gives 50 − 14 = 36, and at x = 160
    // it gives 50 − 16 = 34. Example: (80, 70) lies in the dome with cut 41.6; y is not above the
    // cut and x < 110, so it is kPlusX.
    const double cut = x <= 110 ? 50 + (x - 110) * 14.0 / 50 : 50 - (x - 110) * 16.0 / 50;
    if (y < cut) return kPlusZ;
    return x < 110 ? kPlusX : kPlusY;
  }
  const bool lower = y >= 140 ? kBowl.Contains(x, y) : kLowerRim.Contains(x, y);
  if (lower) {
    // Mirrors the upper cut along the lower lines: x = 60 gives 168 + 18 = 186 and x = 160 gives
    // 168 + 20 = 188. Points below the cut are kMinusZ.
    const double cut = x <= 110 ? 168 + (110 - x) * 18.0 / 50 : 168 + (x - 110) * 20.0 / 50;
    if (y > cut) return kMinusZ;
    return x < 110 ? kMinusX : kMinusY;
  }
  return kOutside;
}

// Areas, indexed by Face, where the face's label text may put black or white pixels instead of the
// face colour.
const std::array<QRect, 6> kLabelBoxes{{QRect(70, 60, 24, 18), QRect(130, 60, 24, 18),
                                        QRect(100, 20, 24, 18), QRect(70, 140, 24, 18),
                                        QRect(130, 140, 24, 18), QRect(100, 180, 24, 18)}};

// The pixels of the image are classified once: the search over the curves is slow.
struct Classified {
  std::vector<std::optional<Face>> faces;  // empty where the point is too near an outline
  // Row-major, one entry per image pixel, with index y * kImageWidth + x. Near-outline pixels keep
  // an empty optional.
  Classified() : faces(FaceDiagram::kImageWidth * FaceDiagram::kImageHeight) {
    for (int y = 0; y < FaceDiagram::kImageHeight; ++y) {
      for (int x = 0; x < FaceDiagram::kImageWidth; ++x) {
        if (!NearOutline(x, y)) faces[y * FaceDiagram::kImageWidth + x] = FaceOf(x, y);
      }
    }
  }
  std::optional<Face> At(int x, int y) const { return faces[y * FaceDiagram::kImageWidth + x]; }
};

// Built on the first call and shared by every test afterwards, so the slow curve search runs once
// per test run.
const Classified& Pixels() {
  static const Classified classified;
  return classified;
}

FaceColours Colours(quint32 all) {
  return {all, all, all, all, all, all};
}

// A new FaceDiagram each time, so no earlier drawing affects the image returned.
QImage Draw(const FaceColours& c) {
  FaceDiagram diagram;
  diagram.DrawFaceDiagram(c[0], c[1], c[2], c[3], c[4], c[5]);
  return diagram.image();
}

// Filled with the same grey that the tests expect as the diagram's background.
QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Rgb(kGrey));
  return image;
}

// Sets only the box's outline pixels. QRect(5, 5, 26, 20) has right 30 and bottom 24, so the
// inside spans x 6..29 and y 6..23, which is 24 × 18 pixels.
void DrawBox(QImage& image, const QRect& box, quint32 colour) {
  for (int x = box.left(); x <= box.right(); ++x) {
    image.setPixel(x, box.top(), Rgb(colour));
    image.setPixel(x, box.bottom(), Rgb(colour));
  }
  for (int y = box.top(); y <= box.bottom(); ++y) {
    image.setPixel(box.left(), y, Rgb(colour));
    image.setPixel(box.right(), y, Rgb(colour));
  }
}

}  // namespace

class TestFaceDiagram : public QObject {
  Q_OBJECT

 private slots:
  // 221 − 217 = 4 leaves two pixels on each side. An undrawn diagram is all background grey.
  void widgetIsTheImageInsideATwoPixelBorder() {
    FaceDiagram diagram;
    QCOMPARE(diagram.objectName(), QStringLiteral("Picture1"));
    QCOMPARE(diagram.sizeHint(), QSize(221, 225));
    QCOMPARE(diagram.size(), QSize(221, 225));
    QCOMPARE(diagram.image().size(), QSize(217, 221));
    for (int y = 0; y < diagram.image().height(); ++y) {
      for (int x = 0; x < diagram.image().width(); ++x) QCOMPARE(At(diagram.image(), x, y), kGrey);
    }
  }

  void screenShowsTheImageAsDrawn() {
    FaceDiagram diagram;
    diagram.DrawFaceDiagram(0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808000);
    // The grabbed widget includes the border, so the image is compared with the area starting at
    // (2, 2).
    const QImage shown = diagram.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.copy(2, 2, 217, 221), diagram.image().convertToFormat(QImage::Format_RGB32));
  }

  void eachFaceTakesItsOwnColourAndNothingSpills_data() {
    QTest::addColumn<FaceColours>("colours");
    QTest::newRow("six colours") << FaceColours{0x0000FF, 0x00FF00, 0xFF0000,
                                                0x00FFFF, 0xFF00FF, 0x808000};
    QTest::newRow("reverse order")
        << FaceColours{0x808000, 0xFF00FF, 0x00FFFF, 0xFF0000, 0x00FF00, 0x0000FF};
    QTest::newRow("as at start") << Colours(kWhite);
  }
  void eachFaceTakesItsOwnColourAndNothingSpills() {
    QFETCH(FaceColours, colours);
    const QImage image = Draw(colours);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const std::optional<Face> face = Pixels().At(x, y);
        if (!face) continue;
        const quint32 pixel = At(image, x, y);
        // Pixels outside every face must keep the background, so no fill leaks out of the figure.
        if (*face == kOutside) {
          QVERIFY2(pixel == kGrey, qPrintable(QStringLiteral("background at %1,%2").arg(x).arg(y)));
          continue;
        }
        const bool onLabel = kLabelBoxes[*face].contains(x, y);
        // The pixel must carry its face's own colour; black or white is accepted only inside that
        // face's label box.
        QVERIFY2(pixel == colours[*face] || (onLabel && (pixel == kBlack || pixel == kWhite)),
                 qPrintable(QStringLiteral("face %1 at %2,%3 has %4")
                                .arg(int(*face))
                                .arg(x)
                                .arg(y)
                                .arg(pixel, 6, 16, QLatin1Char('0'))));
      }
    }
  }

  void outlinesAreBlackAndSharp() {
    const FaceColours colours{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808000};
    const QImage image = Draw(colours);
    // Allows one pixel of slack in every direction around the rounded sample point.
    auto blackNear = [&](QPointF p) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (At(image, qRound(p.x()) + dx, qRound(p.y()) + dy) == kBlack) return true;
        }
      }
      return false;
    };
    // The drawn parts: the dome and the bowl, the rims' visible halves, the six lines.
    for (int degree = 0; degree < 360; ++degree) {
      const double t = degree * std::numbers::pi / 180;
      for (const Ellipse& e : {kDome, kUpperRim, kBowl, kLowerRim}) {
        // The y term is subtracted, so the angle runs counter-clockwise on screen; every degree is
        // still sampled.
        const QPointF p(e.cx + e.rx * std::cos(t), e.cy - e.ry * std::sin(t));
        // Only the visible arcs are expected black: the dome above y 79, the upper rim below 80,
        // the bowl below 140 and the lower rim above 139.
        const bool drawn = (&e == &kDome && p.y() < 79) || (&e == &kUpperRim && p.y() > 80) ||
                           (&e == &kBowl && p.y() > 140) || (&e == &kLowerRim && p.y() < 139);
        if (drawn) QVERIFY2(blackNear(p), qPrintable(QStringLiteral("%1 deg").arg(degree)));
      }
    }
    for (const Segment& s : kDrawnLines) {
      // Eleven evenly spaced points per line, both ends included.
      for (int i = 0; i <= 10; ++i) QVERIFY(blackNear(s.a + (s.b - s.a) * (i / 10.0)));
    }
    // Any other colour would be a blend, which would mean the outlines were drawn antialiased.
    std::set<quint32> allowed{kGrey, kBlack, kWhite};
    allowed.insert(colours.begin(), colours.end());
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) QVERIFY(allowed.count(At(image, x, y)) == 1);
    }
  }

  void labelColourFollowsTheFaceColour_data() {
    QTest::addColumn<quint32>("face");
    QTest::addColumn<quint32>("label");
    QTest::newRow("49343") << quint32(49343) << kWhite;
    QTest::newRow("49344") << quint32(49344) << kBlack;
    QTest::newRow("pure red") << quint32(0x0000FF) << kWhite;
    QTest::newRow("least blue") << quint32(0x010000) << kBlack;
    QTest::newRow("white") << kWhite << kBlack;
    QTest::newRow("high bit set counts as negative") << quint32(0xFFC0C0C0) << kWhite;
  }
  void labelColourFollowsTheFaceColour() {
    QFETCH(quint32, face);
    QFETCH(quint32, label);
    // Pixels hold 24 bits, so the top byte of the given colour never appears in the image.
    const quint32 fill = face & 0xFFFFFF;
    const QImage image = Draw(Colours(face));
    for (const QRect& box : kLabelBoxes) {
      int glyph = 0;
      for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
          const quint32 pixel = At(image, x, y);
          // Every box pixel is either the face fill or the expected label colour. The glyph count
          // then checks that text was actually drawn.
          QVERIFY(pixel == fill || pixel == label);
          glyph += pixel == label ? 1 : 0;
        }
      }
      QVERIFY2(glyph >= 15, qPrintable(QStringLiteral("%1 label pixels").arg(glyph)));
    }
  }

  void solidFillPaintsTheWholeBoundedArea() {
    QImage image = Canvas(40, 30);
    DrawBox(image, QRect(5, 5, 26, 20), kBlack);
    // Lies inside the box but differs from both background and border; the fill must paint over it
    // as well.
    image.setPixel(10, 10, Rgb(0xFF0000));  // any colour but the border's is filled over
    const QImage before = image;
    FillRegion(image, 12, 12, 0x0000FF, kBlack, 8);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        // Matches the box drawn by DrawBox: its inside is x 6..29 and y 6..23. Everything else,
        // the border included, must keep its earlier value.
        const bool inside = x > 5 && x < 30 && y > 5 && y < 24;
        QCOMPARE(At(image, x, y), inside ? quint32(0x0000FF) : At(before, x, y));
      }
    }
  }

  void crossHatchCoversTheSameAreaWithLines() {
    QImage solid = Canvas(40, 30);
    DrawBox(solid, QRect(5, 5, 26, 20), kBlack);
    QImage hatched = solid;
    const QImage before = solid;
    FillRegion(solid, 12, 12, 0x0000FF, kBlack, 8);
    // Style 4 is the cross-hatch; style 8 is the solid fill used above.
    FillRegion(hatched, 12, 12, 0x0000FF, kBlack, 4);
    int painted = 0;
    int fullRows = 0;
    int fullColumns = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const quint32 pixel = At(hatched, x, y);
        if (pixel == At(before, x, y)) continue;
        // Each hatched pixel must carry the fill colour and must also be a pixel that the solid
        // fill paints.
        QCOMPARE(pixel, quint32(0x0000FF));
        QCOMPARE(At(solid, x, y), quint32(0x0000FF));
        ++painted;
      }
    }
    for (int y = 6; y < 24; ++y) {
      bool full = true;
      for (int x = 6; x < 30; ++x) full = full && At(hatched, x, y) == 0x0000FF;
      fullRows += full ? 1 : 0;
    }
    for (int x = 6; x < 30; ++x) {
      bool full = true;
      for (int y = 6; y < 24; ++y) full = full && At(hatched, x, y) == 0x0000FF;
      fullColumns += full ? 1 : 0;
    }
    QVERIFY(fullRows >= 1);
    QVERIFY(fullColumns >= 1);
    // The hatch paints fewer than half of the 432 inside pixels, yet at least one full row and one
    // full column.
    QVERIFY(painted < 24 * 18 / 2);
  }

  void hatchStylesRunInTheirDirections_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QPoint>("along");
    QTest::newRow("0 horizontal") << 0 << QPoint(1, 0);
    QTest::newRow("1 vertical") << 1 << QPoint(0, 1);
    QTest::newRow("2 forward diagonal") << 2 << QPoint(1, 1);
    QTest::newRow("3 backward diagonal") << 3 << QPoint(1, -1);
  }
  void hatchStylesRunInTheirDirections() {
    QFETCH(int, style);
    QFETCH(QPoint, along);
    const QRect inside(6, 6, 40, 40);
    QImage image = Canvas(52, 52);
    DrawBox(image, inside.adjusted(-1, -1, 1, 1), kBlack);
    FillRegion(image, 20, 20, 0x00FF00, kBlack, style);
    int painted = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) {
        if (At(image, x, y) != 0x00FF00) continue;
        ++painted;
        const QPoint next = QPoint(x, y) + along;
        // When a painted pixel's neighbour in the style's direction is still inside the box, that
        // neighbour must be painted too, so hatch lines run unbroken to the border.
        if (inside.contains(next)) QCOMPARE(At(image, next.x(), next.y()), quint32(0x00FF00));
      }
    }
    QVERIFY(painted > 0);
    // The inside holds 1600 pixels, so the limit is 800.
    QVERIFY(painted < inside.width() * inside.height() / 2);
  }

  void crossStylesAreTheirTwoDirectionsTogether_data() {
    QTest::addColumn<int>("cross");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("4 cross") << 4 << 0 << 1;
    QTest::newRow("5 diagonal cross") << 5 << 2 << 3;
  }
  void crossStylesAreTheirTwoDirectionsTogether() {
    QFETCH(int, cross);
    QFETCH(int, first);
    QFETCH(int, second);
    auto fill = [](int style) {
      QImage image = Canvas(30, 30);
      DrawBox(image, QRect(2, 2, 26, 26), kBlack);
      FillRegion(image, 10, 10, 0x00FF00, kBlack, style);
      return image;
    };
    const QImage both = fill(cross);
    const QImage a = fill(first);
    const QImage b = fill(second);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        // The cross style must paint exactly the union of its two single-direction fills, pixel
        // for pixel.
        const bool expected = At(a, x, y) == 0x00FF00 || At(b, x, y) == 0x00FF00;
        QCOMPARE(At(both, x, y) == 0x00FF00, expected);
      }
    }
  }

  void fillDoesNotSlipThroughADiagonalBorder() {
    QImage image = Canvas(30, 30);
    // The diagonal leaves only corner-to-corner gaps, so a fill that stepped diagonally would
    // cross it. Starting at (20, 5) with x > y, only the pixels above the line may change.
    for (int i = 0; i < 30; ++i) image.setPixel(i, i, Rgb(kBlack));
    FillRegion(image, 20, 5, 0x0000FF, kBlack, 8);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        const quint32 expected = x > y ? 0x0000FF : (x == y ? kBlack : kGrey);
        QCOMPARE(At(image, x, y), expected);
      }
    }
  }

  void startOnTheBorderColourOrOutsideChangesNothing_data() {
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<int>("style");
    QTest::newRow("on the border, solid") << QPoint(5, 10) << 8;
    QTest::newRow("on the border, cross") << QPoint(5, 10) << 4;
    // x = −1 and y = 30 are just past the edges of a 40 × 30 image; such starts must leave the
    // image untouched.
    QTest::newRow("left of the image") << QPoint(-1, 10) << 8;
    QTest::newRow("below the image") << QPoint(10, 30) << 8;
  }
  void startOnTheBorderColourOrOutsideChangesNothing() {
    QFETCH(QPoint, start);
    QFETCH(int, style);
    QImage image = Canvas(40, 30);
    DrawBox(image, QRect(5, 5, 26, 20), kBlack);
    const QImage before = image;
    FillRegion(image, start.x(), start.y(), 0x0000FF, kBlack, style);
    QCOMPARE(image, before);
  }

  void borderColourIsTheOnlyBarrier() {
    QImage image = Canvas(40, 30);
    DrawBox(image, QRect(5, 5, 26, 20), 0x0000FF);
    // A black bar inside the box, which the fill must paint over because only the given border
    // colour stops it.
    for (int y = 6; y < 24; ++y) image.setPixel(15, y, Rgb(kBlack));
    FillRegion(image, 10, 10, 0x00FF00, 0x0000FF, 8);
    QCOMPARE(At(image, 15, 12), quint32(0x00FF00));
    QCOMPARE(At(image, 25, 12), quint32(0x00FF00));
    QCOMPARE(At(image, 5, 12), quint32(0x0000FF));
    QCOMPARE(At(image, 2, 2), kGrey);
  }

  // At 1.5x and 2x the same geometry is drawn into as many more pixels: the
  // outlines stay hard-edged (no blended colours), every face fills as at 1x,
  // and the result is no pixel-doubled copy of the 1x picture.
  void highDpiDrawsTheSameGeometry_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1.5x") << qreal(1.5);
    QTest::newRow("2x") << qreal(2.0);
  }

  void highDpiDrawsTheSameGeometry() {
    QFETCH(qreal, ratio);
    const FaceColours colours{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808000};
    const QImage one = Draw(colours);
    // A ratio of 1 must give the same image as the widget's own drawing.
    QCOMPARE(FaceDiagram::Render(colours, 1.0), one);

    const QImage big = FaceDiagram::Render(colours, ratio);
    // Example: at ratio 1.5, 217 × 1.5 = 325.5 rounds to 326 and 221 × 1.5 = 331.5 rounds to 332.
    QCOMPARE(big.size(), QSize(qRound(217 * ratio), qRound(221 * ratio)));
    QCOMPARE(big.devicePixelRatio(), ratio);

    std::set<quint32> allowed(colours.begin(), colours.end());
    allowed.insert({kGrey, kBlack, kWhite});
    std::map<quint32, long> countOne;
    std::map<quint32, long> countBig;
    for (int y = 0; y < one.height(); ++y) {
      for (int x = 0; x < one.width(); ++x) ++countOne[At(one, x, y)];
    }
    for (int y = 0; y < big.height(); ++y) {
      for (int x = 0; x < big.width(); ++x) {
        const quint32 pixel = At(big, x, y);
        QVERIFY2(allowed.count(pixel) == 1, qPrintable(QString::number(pixel, 16)));
        ++countBig[pixel];
      }
    }
    for (const quint32 face : colours) {
      // Each face's pixel count should grow by ratio²; the band from 0.9 to 1.12 leaves room for
      // pixels that change face along the outlines.
      const double scaled = double(countBig[face]) / (countOne[face] * ratio * ratio);
      QVERIFY2(scaled > 0.9 && scaled < 1.12, qPrintable(QString::number(scaled)));
    }
    // A nearest-neighbour enlargement of the 1x image must differ from the big render, which shows
    // the geometry was drawn again at the larger size.
    const QImage doubled = one.scaled(big.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QVERIFY(doubled.convertToFormat(QImage::Format_RGB32) != big);
  }

  // On a screen of another pixel ratio the widget shows the drawing made at
  // that ratio.
  void widgetDrawsAtItsScreensRatio() {
    FaceDiagram diagram;
    const FaceColours colours{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808000};
    diagram.DrawFaceDiagram(colours[0], colours[1], colours[2], colours[3], colours[4], colours[5]);
    // The image must be drawn at the widget's own ratio and equal a fresh Render at that ratio.
    QCOMPARE(diagram.image().devicePixelRatio(), diagram.devicePixelRatioF());
    QCOMPARE(diagram.image(), FaceDiagram::Render(colours, diagram.devicePixelRatioF()));
  }
};

QTEST_MAIN(TestFaceDiagram)
#include "test_face_diagram.moc"

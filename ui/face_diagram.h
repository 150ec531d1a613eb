#pragma once

#include <QFrame>
#include <QImage>
#include <QtGlobal>
#include <array>
#include <optional>

#include "fill_region.h"

namespace orva {

// The spacecraft's six faces, drawn once into an image that the widget keeps and shows: covering
// and uncovering the window never redraws the diagram, and drawing before the first show counts.
// The image has the pixels of the screen: on a screen of another pixel ratio the same drawing is
// made again at that ratio.
class FaceDiagram : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kImageWidth = 217;
  static constexpr int kImageHeight = 221;
  static constexpr int kBorder = 2;
  static constexpr quint32 kBackColour = 0xE0E0E0;

  // +X, +Y, +Z, -X, -Y, -Z as &HBBGGRR numbers.
  using FaceColours = std::array<quint32, 6>;

  explicit FaceDiagram(QWidget* parent = nullptr);

  // The drawing with these face colours at a device pixel ratio: an image of
  // the geometry's size times the ratio, whose ratio is set.
  static QImage Render(const FaceColours& colours, qreal dpr);

  QSize sizeHint() const override;
  const QImage& image() const { return image_; }

  // Colours are &HBBGGRR numbers, in the order +X, +Y, +Z, -X, -Y, -Z.
  void DrawFaceDiagram(quint32 plusX, quint32 plusY, quint32 plusZ, quint32 minusX, quint32 minusY,
                       quint32 minusZ);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static QImage BlankImage(qreal dpr);

  QImage image_;
  std::optional<FaceColours> faces_;  // once drawn
};

}  // namespace orva

#pragma once

#include <QFrame>
#include <QImage>
#include <QtGlobal>

#include "fill_region.h"

namespace orva {

// The spacecraft's six faces, drawn once into an image that the widget keeps and shows: covering
// and uncovering the window never redraws the diagram, and drawing before the first show counts.
class FaceDiagram : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kImageWidth = 217;
  static constexpr int kImageHeight = 221;
  static constexpr int kBorder = 2;
  static constexpr quint32 kBackColour = 0xE0E0E0;

  explicit FaceDiagram(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  const QImage& image() const { return image_; }

  // Colours are &HBBGGRR numbers, in the order +X, +Y, +Z, -X, -Y, -Z.
  void DrawFaceDiagram(quint32 plusX, quint32 plusY, quint32 plusZ, quint32 minusX, quint32 minusY,
                       quint32 minusZ);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace orva

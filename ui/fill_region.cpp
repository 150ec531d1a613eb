#include "fill_region.h"

#include <vector>

#include "vb_color.h"

namespace orva {

namespace {

constexpr int kHatchSpacing = 8;

// Exact for negative values too: -8 % 8 is 0.
bool OnLine(int value) {
  return value % kHatchSpacing == 0;
}

// The pattern is tied to image coordinates, not to the start point, so neighbouring fills of
// the same style line up.
bool HatchCovers(int style, int x, int y) {
  switch (style) {
    case 0:
      return OnLine(y);
    case 1:
      return OnLine(x);
    case 2:  // "\": down to the right on the screen
      return OnLine(x - y);
    case 3:  // "/"
      return OnLine(x + y);
    case 4:
      return OnLine(x) || OnLine(y);
    case 5:
      return OnLine(x - y) || OnLine(x + y);
    default:
      return false;
  }
}

// Marks the area first and paints afterwards: a hatch leaves unpainted pixels that the search
// must still be able to cross, and a fill colour equal to the border colour must not cut the
// search short.
std::vector<bool> FindArea(const QImage& image, int x, int y, QRgb border) {
  const int width = image.width();
  const int height = image.height();
  std::vector<bool> area(size_t(width) * size_t(height), false);
  auto open = [&](int px, int py) {
    return !area[size_t(py) * width + px] && (image.pixel(px, py) & 0xFFFFFFu) != border;
  };
  std::vector<QPoint> pending{QPoint(x, y)};
  while (!pending.empty()) {
    const QPoint seed = pending.back();
    pending.pop_back();
    const int py = seed.y();
    if (!open(seed.x(), py)) continue;
    int left = seed.x();
    while (left > 0 && open(left - 1, py)) --left;
    int right = seed.x();
    while (right + 1 < width && open(right + 1, py)) ++right;
    for (int px = left; px <= right; ++px) {
      area[size_t(py) * width + px] = true;
      if (py > 0 && open(px, py - 1)) pending.emplace_back(px, py - 1);
      if (py + 1 < height && open(px, py + 1)) pending.emplace_back(px, py + 1);
    }
  }
  return area;
}

}  // namespace

void FillRegion(QImage& image, int x, int y, quint32 colour, quint32 borderColour, int style) {
  if (!image.rect().contains(x, y)) return;
  const QRgb border = FromBgr(borderColour).rgb() & 0xFFFFFFu;
  if ((image.pixel(x, y) & 0xFFFFFFu) == border) return;
  if (style != kSolidFill && !(style >= 0 && style <= 5)) return;

  const std::vector<bool> area = FindArea(image, x, y, border);
  const QRgb paint = FromBgr(colour).rgb();
  for (int py = 0; py < image.height(); ++py) {
    for (int px = 0; px < image.width(); ++px) {
      if (!area[size_t(py) * image.width() + px]) continue;
      if (style == kSolidFill || HatchCovers(style, px, py)) image.setPixel(px, py, paint);
    }
  }
}

}  // namespace orva

#pragma once

#include <QColor>
#include <QRect>
#include <QRectF>

#include "chart_axis.h"

class QPainter;

namespace orva {

class ChannelChart;
struct Series;

// How the history chart is drawn, on screen and into saved pictures: the
// axes, each series' line and points, the legend and the mark of the chosen
// frame, as the chart's view shows them.
class ChartPainter {
 public:
  // The rubber band and the focus frame are drawn in these.
  static const QColor kBandColour;

  explicit ChartPainter(const ChannelChart& chart) : chart_(chart) {}

  // Draws the whole chart into painter over area.
  void Render(QPainter& painter, const QRect& area) const;

 private:
  void DrawSeries(QPainter& painter, const Series& series, const PlotTransform& map,
                  const QRectF& clip) const;
  void DrawLegend(QPainter& painter, const QRectF& plot) const;

  const ChannelChart& chart_;
};

}  // namespace orva

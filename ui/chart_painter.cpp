/*
 * Paints the whole chart onto a given painter and area without changing the chart. It reads the
 * chart's model, view ranges and marked row straight from ChannelChart. Render lays down, in
 * order, the white fill, the value grid and labels, the frame-axis ticks by time or by frame
 * number, the plot border, any empty-plot notice and the right-hand axis for a second unit. It
 * then draws every series clipped to the plot, the legend and the marked frame. DrawSeries turns
 * each series' points into clipped line segments and dots, using ClipSegment for each segment.
 */
#include "chart_painter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "channel_chart.h"
#include "chart_model.h"

namespace orva {

namespace {

const QColor kMarkColour(0xd0, 0x30, 0x20);
const QColor kGridColour(0xe4, 0xe4, 0xe4);
const QColor kFrameColour(0x80, 0x80, 0x80);

constexpr double kMarkerRadius = 2.5;
// Markers are drawn while neighbouring points stay this many pixels apart;
// closer, they merge into a smear and only the line is drawn.
constexpr double kMarkerSpacing = 5;

// The part of the segment a–b inside rect, or false when none is. Points far
// outside the plot (a value axis zoomed in a long way) would otherwise reach
// the painter as coordinates it cannot rasterise exactly.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& rect) {
  // t0 and t1 bound the stretch of a→b, as a fraction from a, that is still inside the rect; each
  // edge can only narrow it.
  double t0 = 0;
  double t1 = 1;
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  // For the left, right, top and bottom edges in turn, a point a + t·(dx, dy) is inside that edge
  // while p[i]·t ≤ q[i].
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                       rect.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this edge lies wholly inside it or wholly outside it, by the sign of
    // q.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // Where p is negative the segment enters across the edge, so t raises t0; otherwise it leaves,
    // so t lowers t1. For example, a=(−10,5), b=(10,5) and a left edge at 0 give t=−10/−20=0.5, so
    // a moves to (0,5).
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  // a is overwritten first, so b must be computed from the saved start.
  const QPointF start = a;
  a = start + QPointF(dx * t0, dy * t0);
  b = start + QPointF(dx * t1, dy * t1);
  return true;
}

}  // namespace

const QColor ChartPainter::kBandColour(0x1f, 0x5f, 0xbf);

// Each point joins the channel's next one in the same stretch of reception,
// however many frames between them did not carry the channel.
void ChartPainter::DrawSeries(QPainter& painter, const Series& series, const PlotTransform& map,
                              const QRectF& clip) const {
  const ChartModel& model = chart_.model_;
  const AxisRange& shown = chart_.rowRange_;
  const QList<ChartRow>& rows = series.rows;
  const std::vector<int>& points = series.points;
  const QColor& colour = series.colour;
  QList<QLineF> lines;
  QList<QPointF> lonely;
  QList<QPointF> dots;
  // Counts only points whose position lies in the shown frame range, so the dot density follows
  // the zoom.
  std::size_t inView = 0;
  for (const int r : points) {
    const double x = model.RowX(r);
    if (x >= shown.low && x <= shown.high) ++inView;
  }
  // For example, a 600-pixel plot with 150 points in view gives 4 pixels each, which is under 5,
  // so no markers are drawn. The max with 1 keeps an empty view from dividing by zero.
  const bool markers = map.plot.width() / std::max<double>(1, inView) >= kMarkerSpacing;
  // The stretch of reception is the frame's, which the first channel's rows carry.
  const QList<ChartRow>& frames = model.first().rows;
  // A row past the end of the first channel's rows counts as stretch 0.
  const auto segment = [&frames](int r) { return r < frames.size() ? frames[r].segment : 0; };
  for (auto it = points.begin(); it != points.end(); ++it) {
    const int r = *it;
    const QPointF p(map.X(model.RowX(r)), map.Y(rows[r].value));
    // The neighbours here are the series' own points, so rows without a point are stepped over
    // rather than breaking the line.
    const bool joinsNext = it + 1 != points.end() && segment(*(it + 1)) == segment(r);
    const bool joinsPrevious = it != points.begin() && segment(*(it - 1)) == segment(r);
    if (joinsNext) {
      QPointF a = p;
      QPointF b(map.X(model.RowX(*(it + 1))), map.Y(rows[*(it + 1)].value));
      // Each segment is added from its left end, before the point's own visibility test, so a line
      // to a point off the plot is still drawn up to the edge.
      if (ClipSegment(a, b, clip)) lines.append(QLineF(a, b));
    }
    // A point outside the clip gets no dot, but its segment has already been kept.
    if (!clip.contains(p)) continue;
    if (markers) {
      dots.append(p);
    } else if (!joinsNext && !joinsPrevious) {
      // A point alone in its stretch of reception has no line to show it.
      lonely.append(p);
    }
  }
  painter.setPen(QPen(colour, 1.5));
  painter.drawLines(lines);
  painter.setBrush(colour);
  painter.setPen(Qt::NoPen);
  for (const QPointF& p : dots) painter.drawEllipse(p, kMarkerRadius, kMarkerRadius);
  // Lonely points are drawn smaller than markers, and only when markers are off.
  for (const QPointF& p : lonely) painter.drawEllipse(p, 1.5, 1.5);
}

// Which colour is which channel, in the plot's top left corner.
void ChartPainter::DrawLegend(QPainter& painter, const QRectF& plot) const {
  // The legend is empty with fewer than two series, so a single channel draws no box.
  const QStringList entries = chart_.model_.legend();
  if (entries.isEmpty()) return;
  const QFontMetricsF fm(painter.font());
  constexpr double kSwatch = 16;
  double width = 0;
  for (const QString& e : entries) width = std::max(width, fm.horizontalAdvance(e));
  // The box holds the swatch, a 12-pixel gap, the widest entry and a margin, and one text line per
  // entry.
  const QRectF box(plot.left() + 6, plot.top() + 6, kSwatch + 12 + width + 6,
                   entries.size() * fm.height() + 6);
  painter.setPen(kFrameColour);
  painter.setBrush(QColor(255, 255, 255, 230));
  painter.drawRect(box);
  for (qsizetype i = 0; i < entries.size(); ++i) {
    // Legend entries are built from the series in their stored order, so entry i takes series i's
    // colour.
    const QColor colour = chart_.model_.series()[std::size_t(i)].colour;
    const double y = box.top() + 3 + (double(i) + 0.5) * fm.height();
    painter.setPen(QPen(colour, 2.5));
    painter.drawLine(QPointF(box.left() + 6, y), QPointF(box.left() + 6 + kSwatch, y));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(box.left() + kSwatch + 12, y - fm.height() / 2, width, fm.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, entries[i]);
  }
}

void ChartPainter::Render(QPainter& painter, const QRect& area) const {
  const ChannelChart& c = chart_;
  const ChartModel& model = c.model_;
  // Saved here and restored at the end, so the font, clip and antialiasing set below do not reach
  // the caller's painter.
  painter.save();
  painter.setFont(c.font());
  painter.fillRect(area, Qt::white);
  const QRectF plot = c.PlotAreaIn(area);
  const QFontMetricsF fm(c.font());
  const PlotTransform map = c.TransformFor(plot);
  const auto xOf = [&map](double r) { return map.X(r); };
  const auto yOf = [&map](double v) { return map.Y(v); };

  // Value axis: grid lines, labels and the unit.
  const AxisTicks vt = c.ValueTicks(plot.height());
  for (const double v : vt.values) {
    const double y = yOf(v);
    painter.setPen(kGridColour);
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(Qt::black);
    const QString label = TickLabel(v, vt.decimals);
    // Labels are right-aligned in the margin left of the plot, 5 pixels clear of it.
    painter.drawText(
        QRectF(area.left(), y - fm.height() / 2, plot.left() - area.left() - 5, fm.height()),
        Qt::AlignRight | Qt::AlignVCenter, label);
  }
  const QString unit = c.valueAxisTitle();
  if (!unit.isEmpty()) {
    painter.save();
    // After the translation and the −90° turn, the rect centred on the origin runs the title
    // bottom-to-top along the left edge.
    painter.translate(area.left() + 2, plot.center().y());
    painter.rotate(-90);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), fm.height()), Qt::AlignCenter,
                     unit);
    painter.restore();
  }

  // Frame axis: the frame numbers of round rows, or round times.
  if (model.rowCount() > 0 && c.showsTime()) {
    const AxisTicks ticks = c.TimeTicks(plot.width());
    // The label slot is sized for a full clock reading plus 12 pixels of spacing.
    const double labelWidth = fm.horizontalAdvance(QStringLiteral("00:00:00")) + 12;
    for (const double t : ticks.values) {
      const double x = xOf(t);
      painter.setPen(kGridColour);
      painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      painter.setPen(Qt::black);
      painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
      painter.drawText(QRectF(x - labelWidth / 2, plot.bottom() + 4, labelWidth, fm.height()),
                       Qt::AlignHCenter | Qt::AlignTop, ClockLabel(t, ticks.step));
    }
    painter.drawText(
        QRectF(plot.left(), plot.bottom() + 4 + fm.height(), plot.width(), fm.height() + 2),
        Qt::AlignCenter, c.frameAxisTitle());
  } else if (model.rowCount() > 0) {
    const double labelWidth = c.FrameLabelWidth();
    for (const int row : c.FrameTickRows(plot.width())) {
      // Under row-number placement row r lies at r + 1, which is what RowX returns for it.
      const double x = xOf(row + 1);
      painter.setPen(kGridColour);
      painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      painter.setPen(Qt::black);
      painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
      painter.drawText(QRectF(x - labelWidth / 2, plot.bottom() + 4, labelWidth, fm.height()),
                       Qt::AlignHCenter | Qt::AlignTop, model.row(row).frame);
    }
    painter.drawText(
        QRectF(plot.left(), plot.bottom() + 4 + fm.height(), plot.width(), fm.height() + 2),
        Qt::AlignCenter, ChannelChart::tr("Frame"));
  }
  painter.setPen(kFrameColour);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(plot);

  const QString empty = model.emptyText();
  if (!empty.isEmpty()) {
    painter.setPen(Qt::black);
    painter.drawText(plot.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, empty);
  }

  // The second unit's axis: labels and unit on the right.
  if (model.hasRightAxis()) {
    // The right axis shares the frame range but maps values through the right-hand range.
    const PlotTransform right{plot, c.rowRange_, c.rightRange_};
    // The tick limit comes from the same plot height as the left axis, so both axes get similar
    // density.
    const AxisTicks rt = RoundTicks(c.rightRange_, c.ValueTickLimit(plot.height()));
    painter.setPen(Qt::black);
    for (const double v : rt.values) {
      const double y = right.Y(v);
      painter.drawLine(QPointF(plot.right(), y), QPointF(plot.right() + 3, y));
      painter.drawText(
          QRectF(plot.right() + 6, y - fm.height() / 2, area.right() - plot.right(), fm.height()),
          Qt::AlignLeft | Qt::AlignVCenter, TickLabel(v, rt.decimals));
    }
    painter.save();
    painter.translate(area.right() - 1, plot.center().y());
    painter.rotate(90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), fm.height()), Qt::AlignCenter,
                     model.units().at(1));
    painter.restore();
  }

  // The clip reaches one pixel past the plot border, so lines lying on the border are not cut in
  // half.
  const QRectF clip = plot.adjusted(-1, -1, 1, 1);
  painter.setClipRect(clip);
  // Only what is drawn after this point, the series, legend and mark, is antialiased.
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Series& s : model.series()) {
    // Each series is mapped through the axis it belongs to.
    DrawSeries(painter, s, s.right ? PlotTransform{plot, c.rowRange_, c.rightRange_} : map, clip);
  }
  DrawLegend(painter, plot);

  // The frame chosen in the frame list.
  if (c.markedRow_ >= 0 && c.markedRow_ < model.rowCount()) {
    const double x = xOf(model.RowX(c.markedRow_));
    // The same one-pixel tolerance as the clip lets a mark on the border still show.
    if (x >= plot.left() - 1 && x <= plot.right() + 1) {
      painter.setPen(QPen(kMarkColour, 1, Qt::DashLine));
      painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      const ChartRow& r = model.row(c.markedRow_);
      const QPointF p(x, yOf(r.value));
      // The ring sits on the first channel's value, read on the left axis, and is drawn only where
      // that channel has a point in this row.
      if (r.present && std::isfinite(r.value) && clip.contains(p)) {
        painter.setPen(QPen(kMarkColour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(p, 5.0, 5.0);
      }
    }
  }
  painter.restore();
}

}  // namespace orva

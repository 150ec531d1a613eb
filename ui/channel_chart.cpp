#include "channel_chart.h"

#include <QAction>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

#include "decoder/channel_table.h"

namespace orva {

namespace {

const QColor kLineColour(0x1f, 0x5f, 0xbf);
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
  double t0 = 0;
  double t1 = 1;
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                       rect.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const QPointF start = a;
  a = start + QPointF(dx * t0, dy * t0);
  b = start + QPointF(dx * t1, dy * t1);
  return true;
}

}  // namespace

ChannelChart::ChannelChart(QWidget* parent)
    : QWidget(parent),
      menu_(new QMenu(this)),
      copyValues_(menu_->addAction(tr("Copy values"))),
      saveCsv_(menu_->addAction(tr("Save values as CSV…"))),
      savePng_(menu_->addAction(tr("Save chart as PNG…"))),
      saveSvg_(menu_->addAction(tr("Save chart as SVG…"))),
      resetZoom_(new QAction(tr("Reset zoom"), menu_)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(tr("Channel history chart"));
  setAccessibleDescription(
      tr("The chosen channel's value in every listed frame. Arrow keys pan, + and - zoom, "
         "Home shows everything; the context menu copies or saves the values."));
  menu_->addSeparator();
  menu_->addAction(resetZoom_);
  copyValues_->setObjectName(QStringLiteral("ChartCopyValues"));
  saveCsv_->setObjectName(QStringLiteral("ChartSaveCsv"));
  savePng_->setObjectName(QStringLiteral("ChartSavePng"));
  saveSvg_->setObjectName(QStringLiteral("ChartSaveSvg"));
  resetZoom_->setObjectName(QStringLiteral("ChartResetZoom"));
  connect(copyValues_, &QAction::triggered, this, &ChannelChart::CopyValues);
  connect(saveCsv_, &QAction::triggered, this, &ChannelChart::SaveCsv);
  connect(savePng_, &QAction::triggered, this, &ChannelChart::SavePng);
  connect(saveSvg_, &QAction::triggered, this, &ChannelChart::SaveSvg);
  connect(resetZoom_, &QAction::triggered, this, &ChannelChart::ResetZoom);
  FitAxes();
}

void ChannelChart::SetRows(QList<ChartRow> rows, int channel) {
  rows_ = std::move(rows);
  channel_ = channel;
  points_.clear();
  points_.reserve(static_cast<std::size_t>(rows_.size()));
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    // A field beyond the range of a double calibrates to infinity; it has no
    // place on a value axis.
    if (rows_[i].present && std::isfinite(rows_[i].value)) points_.push_back(static_cast<int>(i));
  }
  if (markedRow_ >= rowCount()) markedRow_ = -1;
  drag_ = Drag::None;
  QToolTip::hideText();
  FitAxes();
}

void ChannelChart::SetMarkedRow(int row) {
  const int marked = row >= 0 && row < rowCount() ? row : -1;
  if (marked == markedRow_) return;
  markedRow_ = marked;
  update();
}

void ChannelChart::FitAxes() {
  const int n = rowCount();
  // Half a row of room at either end keeps the first and last markers whole.
  fullRowRange_ = n <= 1 ? AxisRange{0, 2} : AxisRange{0.5, n + 0.5};

  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const int r : points_) {
    low = std::min(low, rows_[r].value);
    high = std::max(high, rows_[r].value);
  }
  if (low > high) {
    low = 0;
    high = 1;
  } else if (low == high) {
    const double pad = low == 0 ? 1 : std::abs(low) * 0.1;
    low -= pad;
    high += pad;
  } else {
    // A little room above and below, but an axis of values that never cross
    // zero does not cross it for the room. Halves first: the span of values
    // near the largest double would overflow.
    const double pad = (high / 2 - low / 2) * 0.08;
    low = low >= 0 ? std::max(0.0, low - pad) : low - pad;
    high = high <= 0 ? std::min(0.0, high + pad) : high + pad;
  }
  // Every position on the plot is computed from the axis's span, which must
  // stay a finite number; values beyond these limits lie past the plot's edge.
  constexpr double kAxisLimit = std::numeric_limits<double>::max() / 8;
  low = std::clamp(low, -kAxisLimit, kAxisLimit);
  high = std::clamp(high, -kAxisLimit, kAxisLimit);
  if (low == high) {
    if (high > 0) {
      low = high / 2;
    } else {
      high = low / 2;
    }
  }
  dataValueRange_ = {low, high};
  fullValueRange_ = RoundOutwards(dataValueRange_, ValueTickLimit(plotArea().height()));
  SetView(fullRowRange_, fullValueRange_);
}

int ChannelChart::ValueTickLimit(double plotHeight) const {
  return std::max(2, static_cast<int>(plotHeight / (QFontMetricsF(font()).height() * 2.2)));
}

AxisTicks ChannelChart::ValueTicks(double plotHeight) const {
  return RoundTicks(valueRange_, ValueTickLimit(plotHeight));
}

double ChannelChart::FrameLabelWidth() const {
  return QFontMetricsF(font()).horizontalAdvance(QStringLiteral("00000")) + 12;
}

QList<int> ChannelChart::FrameTickRows(double plotWidth) const {
  QList<int> rows;
  const AxisTicks ticks =
      WholeTicks(rowRange_, std::max(2, static_cast<int>(plotWidth / FrameLabelWidth())));
  for (const double t : ticks.values) {
    const auto row = static_cast<qsizetype>(t) - 1;
    if (row >= 0 && row < rows_.size()) rows.append(static_cast<int>(row));
  }
  return rows;
}

QString ChannelChart::rowLabel(int index) const {
  if (rowCount() > kLabelledRowLimit) return QString();
  return rows_.at(index).frame;
}

void ChannelChart::resizeEvent(QResizeEvent* event) {
  // The number of ticks that fit changes with the height; a chart showing
  // everything keeps its ends on labelled ticks.
  const bool everything = rowRange_ == fullRowRange_ && valueRange_ == fullValueRange_;
  fullValueRange_ = RoundOutwards(dataValueRange_, ValueTickLimit(plotArea().height()));
  if (everything) {
    SetView(fullRowRange_, fullValueRange_);
  } else {
    SetView(rowRange_, valueRange_);
  }
  QWidget::resizeEvent(event);
}

void ChannelChart::ResetZoom() {
  SetView(fullRowRange_, fullValueRange_);
}

void ChannelChart::ShowRowRange(AxisRange rows) {
  SetView(rows, valueRange_);
}

void ChannelChart::SetView(AxisRange rows, AxisRange values) {
  // Never wider than everything, never narrower than a few rows, and always
  // inside the data.
  const auto fit = [](AxisRange r, AxisRange full, double minSpan) {
    if (!(r.span() >= minSpan)) {
      const double mid = (r.low + r.high) / 2;
      r = {mid - minSpan / 2, mid + minSpan / 2};
    }
    if (r.span() >= full.span()) return full;
    if (r.low < full.low) r = {full.low, full.low + r.span()};
    if (r.high > full.high) r = {full.high - r.span(), full.high};
    return r;
  };
  rowRange_ = fit(rows, fullRowRange_, std::min(2.0, fullRowRange_.span()));
  valueRange_ = fit(values, fullValueRange_, fullValueRange_.span() * 1e-6);
  update();
}

QRectF ChannelChart::PlotAreaIn(const QRect& area) const {
  const QFontMetricsF fm(font());
  const double top = fm.height() / 2 + 4;
  const double bottom = 2 * fm.height() + 8;
  const double height = std::max(10.0, area.height() - top - bottom);
  // Wide enough for the longest label the value axis gets at this height.
  double labelWidth = fm.horizontalAdvance(QStringLiteral("-0000"));
  const AxisTicks ticks = ValueTicks(height);
  for (const double v : ticks.values) {
    labelWidth = std::max(labelWidth, fm.horizontalAdvance(TickLabel(v, ticks.decimals)));
  }
  const double left = fm.height() + 6 + labelWidth + 6;
  return QRectF(area.left() + left, area.top() + top, std::max(10.0, area.width() - left - 12),
                height);
}

QRectF ChannelChart::plotArea() const {
  return PlotAreaIn(rect());
}

QPointF ChannelChart::PointPosition(int row) const {
  const PlotTransform map = TransformFor(plotArea());
  const double v = row >= 0 && row < rowCount() ? rows_[row].value : 0;
  return {map.X(row + 1), map.Y(v)};
}

QStringList ChannelChart::rowAxisLabels() const {
  QStringList labels;
  // The entry's own text: the frame number the list shows.
  for (const int row : FrameTickRows(plotArea().width())) labels.append(rows_[row].frame);
  return labels;
}

QStringList ChannelChart::valueAxisLabels() const {
  QStringList labels;
  const AxisTicks ticks = ValueTicks(plotArea().height());
  for (const double v : ticks.values) labels.append(TickLabel(v, ticks.decimals));
  return labels;
}

QString ChannelChart::valueAxisTitle() const {
  if (channel_ < 0 || channel_ >= kChannelCount) return QString();
  return QString::fromStdString(Channels()[static_cast<std::size_t>(channel_)].Unit);
}

void ChannelChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter, rect());
  if (drag_ == Drag::Rubber) {
    const QRectF band = QRectF(QPointF(dragStart_), QPointF(dragNow_)).normalized() & plotArea();
    painter.setPen(QPen(kLineColour, 1, Qt::DashLine));
    painter.setBrush(QColor(0x1f, 0x5f, 0xbf, 0x28));
    painter.drawRect(band);
  }
  if (hasFocus()) {
    // The arrow keys, Home, + and - work the chart while it has the focus.
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

void ChannelChart::Render(QPainter& painter, const QRect& area) const {
  painter.save();
  painter.setFont(font());
  painter.fillRect(area, Qt::white);
  const QRectF plot = PlotAreaIn(area);
  const QFontMetricsF fm(font());
  const PlotTransform map = TransformFor(plot);
  const auto xOf = [&map](double r) { return map.X(r); };
  const auto yOf = [&map](double v) { return map.Y(v); };

  // Value axis: grid lines, labels and the unit.
  const AxisTicks vt = ValueTicks(plot.height());
  for (const double v : vt.values) {
    const double y = yOf(v);
    painter.setPen(kGridColour);
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(Qt::black);
    const QString label = TickLabel(v, vt.decimals);
    painter.drawText(
        QRectF(area.left(), y - fm.height() / 2, plot.left() - area.left() - 5, fm.height()),
        Qt::AlignRight | Qt::AlignVCenter, label);
  }
  const QString unit = valueAxisTitle();
  if (!unit.isEmpty()) {
    painter.save();
    painter.translate(area.left() + 2, plot.center().y());
    painter.rotate(-90);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), fm.height()), Qt::AlignCenter,
                     unit);
    painter.restore();
  }

  // Frame axis: the frame numbers of round rows.
  if (!rows_.isEmpty()) {
    const double labelWidth = FrameLabelWidth();
    for (const int row : FrameTickRows(plot.width())) {
      const double x = xOf(row + 1);
      painter.setPen(kGridColour);
      painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      painter.setPen(Qt::black);
      painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
      painter.drawText(QRectF(x - labelWidth / 2, plot.bottom() + 4, labelWidth, fm.height()),
                       Qt::AlignHCenter | Qt::AlignTop, rows_[row].frame);
    }
    painter.drawText(
        QRectF(plot.left(), plot.bottom() + 4 + fm.height(), plot.width(), fm.height() + 2),
        Qt::AlignCenter, tr("Frame"));
  }
  painter.setPen(kFrameColour);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(plot);

  // The points in view, and one beyond either edge so that lines leave it.
  const auto first = std::lower_bound(points_.begin(), points_.end(),
                                      static_cast<int>(std::floor(rowRange_.low)) - 2);
  const auto last =
      std::upper_bound(points_.begin(), points_.end(), static_cast<int>(std::ceil(rowRange_.high)));
  const QRectF clip = plot.adjusted(-1, -1, 1, 1);
  painter.setClipRect(clip);
  painter.setRenderHint(QPainter::Antialiasing);
  QList<QLineF> lines;
  QList<QPointF> lonely;
  QList<QPointF> dots;
  const bool markers = plot.width() / std::max(1.0, rowRange_.span()) >= kMarkerSpacing;
  for (auto it = first; it != last; ++it) {
    const int r = *it;
    const QPointF p(xOf(r + 1), yOf(rows_[r].value));
    const bool joinsNext = it + 1 != points_.end() && *(it + 1) == r + 1;
    const bool joinsPrevious = it != points_.begin() && *(it - 1) == r - 1;
    if (joinsNext) {
      QPointF a = p;
      QPointF b(xOf(r + 2), yOf(rows_[r + 1].value));
      if (ClipSegment(a, b, clip)) lines.append(QLineF(a, b));
    }
    if (!clip.contains(p)) continue;
    if (markers) {
      dots.append(p);
    } else if (!joinsNext && !joinsPrevious) {
      // A point between two frames without the channel has no line to show it.
      lonely.append(p);
    }
  }
  painter.setPen(QPen(kLineColour, 1.5));
  painter.drawLines(lines);
  painter.setBrush(kLineColour);
  painter.setPen(Qt::NoPen);
  for (const QPointF& p : dots) painter.drawEllipse(p, kMarkerRadius, kMarkerRadius);
  for (const QPointF& p : lonely) painter.drawEllipse(p, 1.5, 1.5);

  // The frame chosen in the frame list.
  if (markedRow_ >= 0 && markedRow_ < rows_.size()) {
    const double x = xOf(markedRow_ + 1);
    if (x >= plot.left() - 1 && x <= plot.right() + 1) {
      painter.setPen(QPen(kMarkColour, 1, Qt::DashLine));
      painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      const ChartRow& r = rows_[markedRow_];
      const QPointF p(x, yOf(r.value));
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

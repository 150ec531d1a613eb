#include "channel_chart.h"

#include <QChart>
#include <QCursor>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace orva {

namespace {

// Markers stay apart up to this many rows; beyond it they merge into a smear.
constexpr int kMarkerRowLimit = 200;

// A whole step of 1, 2 or 5 times a power of ten that gives at most ten ticks.
double NiceStep(int span) {
  for (double scale = 1;; scale *= 10) {
    for (const double base : {1.0, 2.0, 5.0}) {
      if (span / (base * scale) <= 10) return base * scale;
    }
  }
}

}  // namespace

ChannelChart::ChannelChart(QWidget* parent)
    : QChartView(parent),
      chart_(new QChart),
      series_(new QLineSeries(chart_)),
      rowAxis_(new QValueAxis(chart_)),
      valueAxis_(new QValueAxis(chart_)) {
  // The view comes with a chart of its own, which setChart gives up but does
  // not delete.
  const QChart* placeholder = chart();
  setChart(chart_);
  delete placeholder;
  setRenderHint(QPainter::Antialiasing);
  chart_->legend()->hide();
  chart_->setBackgroundRoundness(0);
  chart_->setMargins(QMargins(2, 4, 8, 2));
  chart_->addSeries(series_);
  chart_->addAxis(rowAxis_, Qt::AlignBottom);
  chart_->addAxis(valueAxis_, Qt::AlignLeft);
  series_->attachAxis(rowAxis_);
  series_->attachAxis(valueAxis_);
  series_->setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1.5));
  series_->setMarkerSize(6);
  rowAxis_->setLabelFormat(QStringLiteral("%d"));
  rowAxis_->setTickType(QValueAxis::TicksDynamic);
  rowAxis_->setTickAnchor(1);
  valueAxis_->setLabelFormat(QStringLiteral("%g"));
  connect(series_, &QLineSeries::hovered, this, &ChannelChart::ShowTip);
  FitAxes();
}

void ChannelChart::SetRows(QList<ChartRow> rows) {
  rows_ = std::move(rows);
  QList<QPointF> points;
  points.reserve(rows_.size());
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    // A field beyond the range of a double calibrates to infinity; it has no
    // place on a value axis.
    if (std::isfinite(rows_[i].value)) points.append(QPointF(double(i + 1), rows_[i].value));
  }
  series_->setPointsVisible(rows_.size() <= kMarkerRowLimit);
  series_->replace(points);
  FitAxes();
}

void ChannelChart::FitAxes() {
  const int n = rowCount();
  const bool labelled = n > 0 && !rows_.front().label.isEmpty();
  rowAxis_->setLabelsVisible(n == 0 || labelled);
  const double rowLow = n <= 1 ? 0 : 0.5;
  const double rowHigh = n <= 1 ? 2 : n + 0.5;
  const double step = n <= 1 ? 1 : NiceStep(n - 1);
  // Half a row of room at either end keeps the first and last markers whole.
  // The axis makes a label for every tick at once: the coarser step goes in
  // before the wider range, or a long history briefly gets thousands of them.
  if (step >= rowAxis_->tickInterval()) {
    rowAxis_->setTickInterval(step);
    rowAxis_->setRange(rowLow, rowHigh);
  } else {
    rowAxis_->setRange(rowLow, rowHigh);
    rowAxis_->setTickInterval(step);
  }

  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const QPointF& p : series_->points()) {
    low = std::min(low, p.y());
    high = std::max(high, p.y());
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
    // zero does not cross it for the room.
    const double pad = (high - low) * 0.05;
    low = low >= 0 ? std::max(0.0, low - pad) : low - pad;
    high = high <= 0 ? std::min(0.0, high + pad) : high + pad;
  }
  valueAxis_->setRange(low, high);
  valueAxis_->applyNiceNumbers();
}

void ChannelChart::ShowTip(const QPointF& point, bool entered) {
  if (!entered) {
    QToolTip::hideText();
    return;
  }
  const auto index = static_cast<qsizetype>(std::lround(point.x())) - 1;
  if (index < 0 || index >= rows_.size()) return;
  const ChartRow& r = rows_[index];
  QToolTip::showText(QCursor::pos(), tr("Frame %1: %2").arg(r.frame, r.data), this);
}

}  // namespace orva

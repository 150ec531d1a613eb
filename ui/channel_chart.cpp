#include "channel_chart.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

#include "decoder/channel_table.h"
#include "program_settings.h"

namespace orva {

namespace {

// A time axis is never zoomed in further than this many seconds.
constexpr double kShortestTimeSpan = 2;
constexpr double kSecondsPerDay = 86400;

}  // namespace

ChannelChart::ChannelChart(QWidget* parent)
    : QWidget(parent),
      menu_(new QMenu(this)),
      copyValues_(menu_->addAction(tr("Copy values"))),
      saveCsv_(menu_->addAction(tr("Save values as CSV…"))),
      savePng_(menu_->addAction(tr("Save chart as PNG…"))),
      saveSvg_(menu_->addAction(tr("Save chart as SVG…"))),
      resetZoom_(new QAction(tr("Reset zoom"), menu_)),
      axisGroup_(new QActionGroup(menu_)),
      axisFrames_(new QAction(tr("Frames"), axisGroup_)),
      axisTime_(new QAction(tr("Time"), axisGroup_)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(tr("Channel history chart"));
  setAccessibleDescription(
      tr("The chosen channel's value in every listed frame. Arrow keys pan, + and - zoom, "
         "Home shows everything; the context menu copies or saves the values."));
  menu_->addSeparator();
  // What the horizontal axis counts; the choice is kept for the next start.
  for (QAction* axis : {axisFrames_, axisTime_}) {
    axis->setCheckable(true);
    menu_->addAction(axis);
  }
  axisFrames_->setObjectName(QStringLiteral("ChartAxisFrames"));
  axisTime_->setObjectName(QStringLiteral("ChartAxisTime"));
  axisTime_->setToolTip(tr("Receive time (UTC) along the bottom, where the log's lines carry it"));
  menu_->setToolTipsVisible(true);
  frameAxis_ = StoredTimeAxis() ? FrameAxis::Time : FrameAxis::Frames;
  (frameAxis_ == FrameAxis::Time ? axisTime_ : axisFrames_)->setChecked(true);
  axisTime_->setEnabled(false);
  connect(axisGroup_, &QActionGroup::triggered, this, [this](QAction* chosen) {
    const FrameAxis axis = chosen == axisTime_ ? FrameAxis::Time : FrameAxis::Frames;
    StoreTimeAxis(axis == FrameAxis::Time);
    SetFrameAxis(axis);
  });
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
  QString name;
  QString unit;
  if (channel >= 0 && channel < kChannelCount) {
    const ChannelInfo& info = Channels()[static_cast<std::size_t>(channel)];
    name = QString::fromStdString(TrimmedName(info));
    unit = QString::fromStdString(info.Unit);
  }
  SetRows(std::move(rows), channel, name, unit);
}

void ChannelChart::SetRows(QList<ChartRow> rows, int channel, const QString& name,
                           const QString& unit) {
  rows_ = std::move(rows);
  channel_ = channel;
  name_ = name.trimmed();
  unit_ = unit;
  points_ = PointsOf(rows_);
  extras_.clear();
  firstTimed_ = -1;
  double earliest = std::numeric_limits<double>::infinity();
  double latest = -earliest;
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].time) continue;
    if (firstTimed_ < 0) firstTimed_ = static_cast<int>(i);
    earliest = std::min(earliest, *rows_[i].time);
    latest = std::max(latest, *rows_[i].time);
  }
  manyDays_ = firstTimed_ >= 0 &&
              std::floor(earliest / kSecondsPerDay) != std::floor(latest / kSecondsPerDay);
  axisTime_->setEnabled(hasTimes());
  if (markedRow_ >= rowCount()) markedRow_ = -1;
  drag_ = Drag::None;
  QToolTip::hideText();
  PlaceRows();
  FitAxes();
}

std::vector<int> ChannelChart::PointsOf(const QList<ChartRow>& rows) {
  std::vector<int> points;
  points.reserve(static_cast<std::size_t>(rows.size()));
  for (qsizetype i = 0; i < rows.size(); ++i) {
    // A field beyond the range of a double calibrates to infinity; it has no
    // place on a value axis.
    if (rows[i].present && std::isfinite(rows[i].value)) points.push_back(static_cast<int>(i));
  }
  return points;
}

QString ChannelChart::emptyText() const {
  const bool anyPoint =
      !points_.empty() || std::any_of(extras_.begin(), extras_.end(),
                                      [](const Series& s) { return !s.points.empty(); });
  if (rows_.isEmpty() || anyPoint) return QString();
  return tr("No frame of this log carried %1").arg(name_.isEmpty() ? tr("this channel") : name_);
}

void ChannelChart::SetFrameAxis(FrameAxis axis) {
  frameAxis_ = axis;
  (axis == FrameAxis::Time ? axisTime_ : axisFrames_)->setChecked(true);
  PlaceRows();
  // The rows in view stay in view on the new axis.
  int first = 0;
  int last = 0;
  const bool some = RowsInView(first, last);
  const AxisRange values = valueRange_;
  FitAxes();
  if (some && (first > 0 || last < rowCount() - 1)) {
    SetView({std::min(xs_[std::size_t(first)], xs_[std::size_t(last)]),
             std::max(xs_[std::size_t(first)], xs_[std::size_t(last)])},
            values);
  } else {
    SetView(fullRowRange_, values);
  }
}

bool ChannelChart::showsTime() const {
  return frameAxis_ == FrameAxis::Time && hasTimes();
}

std::optional<double> ChannelChart::RowTime(int row) const {
  if (firstTimed_ < 0 || row < 0 || row >= rowCount()) return std::nullopt;
  // A line without a time of its own counts as received at the latest time
  // before it, as --since and --until read it.
  for (int r = row; r >= 0; --r) {
    if (rows_[r].time) return rows_[r].time;
  }
  return rows_[firstTimed_].time;
}

double ChannelChart::RowX(int row) const {
  if (row >= 0 && row < static_cast<int>(xs_.size())) return xs_[static_cast<std::size_t>(row)];
  return row + 1;
}

void ChannelChart::PlaceRows() {
  const int n = rowCount();
  xs_.assign(static_cast<std::size_t>(n), 0);
  const bool time = showsTime();
  double carried = time ? *rows_[firstTimed_].time : 0;
  for (int r = 0; r < n; ++r) {
    if (time && rows_[r].time) carried = *rows_[r].time;
    xs_[static_cast<std::size_t>(r)] = time ? carried : r + 1;
  }
  // Every row where any charted channel has a point, for the tip and clicks.
  pointsAlong_ = points_;
  for (const Series& s : extras_) {
    pointsAlong_.insert(pointsAlong_.end(), s.points.begin(), s.points.end());
  }
  std::sort(pointsAlong_.begin(), pointsAlong_.end());
  pointsAlong_.erase(std::unique(pointsAlong_.begin(), pointsAlong_.end()), pointsAlong_.end());
  if (time) {
    std::stable_sort(pointsAlong_.begin(), pointsAlong_.end(), [this](int a, int b) {
      return xs_[static_cast<std::size_t>(a)] < xs_[static_cast<std::size_t>(b)];
    });
  }
}

void ChannelChart::SetMarkedRow(int row) {
  const int marked = row >= 0 && row < rowCount() ? row : -1;
  if (marked == markedRow_) return;
  markedRow_ = marked;
  if (marked >= 0) BringIntoView(marked);
  update();
}

void ChannelChart::BringIntoView(int row) {
  // A view of everything shows every row already; a zoomed one is moved, not
  // resized, and puts the row in its middle.
  AxisRange rows = rowRange_;
  const double x = RowX(row);
  if (x < rows.low || x > rows.high) {
    const double shift = x - (rows.low + rows.high) / 2;
    rows = {rows.low + shift, rows.high + shift};
  }
  AxisRange values = valueRange_;
  const ChartRow& r = rows_[row];
  if (r.present && std::isfinite(r.value) && (r.value < values.low || r.value > values.high)) {
    const double shift = r.value - (values.low + values.high) / 2;
    values = {values.low + shift, values.high + shift};
  }
  if (!(rows == rowRange_) || !(values == valueRange_)) SetView(rows, values);
}

bool ChannelChart::RowsInView(int& first, int& last) const {
  first = -1;
  last = -1;
  for (int r = 0; r < static_cast<int>(xs_.size()); ++r) {
    const double x = xs_[static_cast<std::size_t>(r)];
    if (x < rowRange_.low || x > rowRange_.high) continue;
    if (first < 0) first = r;
    last = r;
  }
  return first >= 0;
}

void ChannelChart::FitAxes() {
  const int n = rowCount();
  if (showsTime()) {
    // A little room either side keeps the first and last markers whole.
    const double low = *std::min_element(xs_.begin(), xs_.end());
    const double high = *std::max_element(xs_.begin(), xs_.end());
    const double pad = high > low ? (high - low) * 0.02 : 30;
    fullRowRange_ = {low - pad, high + pad};
  } else {
    // Half a row of room at either end keeps the first and last markers whole.
    fullRowRange_ = n <= 1 ? AxisRange{0, 2} : AxisRange{0.5, n + 0.5};
  }

  // The first channel's axis takes in every channel of its unit.
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const int r : points_) {
    low = std::min(low, rows_[r].value);
    high = std::max(high, rows_[r].value);
  }
  for (const Series& s : extras_) {
    if (s.right) continue;
    for (const int r : s.points) {
      low = std::min(low, s.rows[r].value);
      high = std::max(high, s.rows[r].value);
    }
  }
  dataValueRange_ = FitValues(low, high);
  fullValueRange_ = RoundOutwards(dataValueRange_, ValueTickLimit(plotArea().height()));
  FitRightAxis();
  SetView(fullRowRange_, fullValueRange_);
}

AxisRange ChannelChart::FitValues(double low, double high) {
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
  return {low, high};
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

AxisTicks ChannelChart::TimeTicks(double plotWidth) const {
  const QFontMetricsF fm(font());
  const double labelWidth = fm.horizontalAdvance(QStringLiteral("00:00:00")) + 12;
  return ClockTicks(rowRange_, std::max(2, static_cast<int>(plotWidth / labelWidth)));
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
  FitRightAxis();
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
  rowRange_ = fit(rows, fullRowRange_,
                  std::min(showsTime() ? kShortestTimeSpan : 2.0, fullRowRange_.span()));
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
  // The second unit's axis takes room on the right for its labels and unit.
  double right = 12;
  if (HasRightAxis()) {
    double rightWidth = fm.horizontalAdvance(QStringLiteral("-0000"));
    const AxisTicks rightTicks = RoundTicks(rightRange_, ValueTickLimit(height));
    for (const double v : rightTicks.values) {
      rightWidth = std::max(rightWidth, fm.horizontalAdvance(TickLabel(v, rightTicks.decimals)));
    }
    right = 6 + rightWidth + 6 + fm.height() + 4;
  }
  return QRectF(area.left() + left, area.top() + top, std::max(10.0, area.width() - left - right),
                height);
}

QRectF ChannelChart::plotArea() const {
  return PlotAreaIn(rect());
}

QPointF ChannelChart::PointPosition(int row) const {
  const PlotTransform map = TransformFor(plotArea());
  const double v = row >= 0 && row < rowCount() ? rows_[row].value : 0;
  return {map.X(RowX(row)), map.Y(v)};
}

QStringList ChannelChart::rowAxisLabels() const {
  QStringList labels;
  if (showsTime()) {
    const AxisTicks ticks = TimeTicks(plotArea().width());
    for (const double t : ticks.values) labels.append(ClockLabel(t, ticks.step));
    return labels;
  }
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
  return unit_;
}

QString ChannelChart::frameAxisTitle() const {
  if (!showsTime()) return tr("Frame");
  // The date of what is in view: a clock label alone could be any day.
  int first = 0;
  int last = 0;
  if (!RowsInView(first, last)) return tr("Time (UTC)");
  const QString from = ClockText(xs_[std::size_t(first)], true).left(10);
  const QString to = ClockText(xs_[std::size_t(last)], true).left(10);
  return from == to ? tr("Time (UTC), %1").arg(from) : tr("Time (UTC), %1 \u2013 %2").arg(from, to);
}

}  // namespace orva

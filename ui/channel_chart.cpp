/*
 * Keeps the chart's view: which stretch of rows and values is shown, the marked row and the chosen
 * horizontal axis, all over the series that ChartModel holds. SetRows replaces the model's series
 * and shows everything. AddChannel and RemoveChannel refit the axes but keep the same rows in
 * view. This file changes the shown ranges through SetView, which clamps them to the full ranges.
 * Painting goes to ChartPainter, mouse, key and tip events to ChartInput, and the menu's copy and
 * save actions to ChartExport. Rows must be placed by the model (PlaceRows) before FitAxes,
 * because the full row range is read from those positions.
 */
#include "channel_chart.h"

#include <QAction>
#include <QActionGroup>
#include <QHelpEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart_painter.h"
#include "decoder/channel_table.h"
#include "program_settings.h"

namespace orva {

namespace {

// A time axis is never zoomed in further than this many seconds.
constexpr double kShortestTimeSpan = 2;

}  // namespace

// Members are set up in declaration order, so menu_ exists before the actions added to it, and
// axisGroup_ exists before the two axis actions made inside it.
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
      axisTime_(new QAction(tr("Time"), axisGroup_)),
      input_(*this),
      export_(*this) {
  // Qt then skips clearing the background, so each paint must cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Move events reach input_ even with no button held.
  setMouseTracking(true);
  // The chart takes focus by tab and by click, which the arrow, Home, + and - keys need.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(tr("Channel history chart"));
  DescribeForReaders();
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
  // The stored choice is read back here, so a chart created later starts on the same axis.
  frameAxis_ = StoredTimeAxis() ? FrameAxis::Time : FrameAxis::Frames;
  (frameAxis_ == FrameAxis::Time ? axisTime_ : axisFrames_)->setChecked(true);
  // Stays disabled until SetRows finds rows that carry a time.
  axisTime_->setEnabled(false);
  // Fires only when the user picks an entry, so only that choice is stored; calling SetFrameAxis
  // directly changes the axis without storing it.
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
  connect(copyValues_, &QAction::triggered, this, [this] { export_.CopyValues(); });
  connect(saveCsv_, &QAction::triggered, this, [this] { export_.SaveCsv(); });
  connect(savePng_, &QAction::triggered, this, [this] { export_.SavePng(); });
  connect(saveSvg_, &QAction::triggered, this, [this] { export_.SaveSvg(); });
  connect(resetZoom_, &QAction::triggered, this, &ChannelChart::ResetZoom);
  // With no rows yet this gives the frame range {0, 2}.
  FitAxes();
}

void ChannelChart::SetRows(QList<ChartRow> rows, int channel) {
  QString name;
  QString unit;
  // A channel outside the table, such as the default -1, leaves the name and unit empty.
  if (channel >= 0 && channel < kChannelCount) {
    const ChannelInfo& info = Channels()[static_cast<std::size_t>(channel)];
    name = QString::fromStdString(TrimmedName(info));
    unit = QString::fromStdString(info.Unit);
  }
  SetRows(std::move(rows), channel, name, unit);
}

void ChannelChart::SetRows(QList<ChartRow> rows, int channel, const QString& name,
                           const QString& unit) {
  model_.SetFirst(std::move(rows), channel, name, unit);
  // With no times the Time entry is disabled, and showsTime stays false even while it is checked.
  axisTime_->setEnabled(hasTimes());
  // A marked row past the new row count is dropped rather than left pointing at nothing.
  if (markedRow_ >= rowCount()) markedRow_ = -1;
  input_.Cancel();
  QToolTip::hideText();
  // The rows are placed on the current axis first; FitAxes reads their positions.
  PlaceRows();
  FitAxes();
  DescribeForReaders();
}

// What the plot says instead of an empty grid is painted only; a screen
// reader hears it as the chart's description.
void ChannelChart::DescribeForReaders() {
  const QString empty = emptyText();
  setAccessibleDescription(
      !empty.isEmpty()
          ? empty
          : tr("The chosen channel's value in every listed frame. Arrow keys pan, + and - zoom, "
               "Home shows everything; the context menu copies or saves the values."));
}

bool ChannelChart::AddChannel(QList<ChartRow> rows, int channel, const QString& name,
                              const QString& unit) {
  // A channel already charted counts as added and changes nothing.
  if (chartedChannels().contains(channel)) return true;
  // When the model refuses the channel (a third unit), the view is left as it was.
  if (!model_.Add(std::move(rows), channel, name, unit)) return false;
  KeepRowsInView();
  return true;
}

void ChannelChart::RemoveChannel(int channel) {
  if (model_.Remove(channel)) KeepRowsInView();
}

void ChannelChart::KeepRowsInView() {
  // FitAxes resets the shown rows to everything, so they are saved first and restored afterwards,
  // clamped by SetView; the value axis is refitted to whatever is charted now.
  const AxisRange view = rowRange_;
  PlaceRows();
  FitAxes();
  SetView(view, fullValueRange_);
  DescribeForReaders();
}

QList<int> ChannelChart::chartedChannels() const {
  return model_.channels();
}

QStringList ChannelChart::units() const {
  return model_.units();
}

QStringList ChannelChart::legend() const {
  return model_.legend();
}

QString ChannelChart::emptyText() const {
  return model_.emptyText();
}

QStringList ChannelChart::rightAxisLabels() const {
  QStringList labels;
  if (!model_.hasRightAxis()) return labels;
  const AxisTicks ticks = RoundTicks(rightRange_, ValueTickLimit(plotArea().height()));
  for (const double v : ticks.values) labels.append(TickLabel(v, ticks.decimals));
  return labels;
}

QPointF ChannelChart::ChannelPointPosition(int channel, int row) const {
  PlotTransform map = TransformFor(plotArea());
  for (const Series& s : model_.series()) {
    if (s.channel != channel) continue;
    // A series on the right-hand axis is mapped against that axis's range instead of the left one.
    if (s.right) map.values = rightRange_;
    // A row outside this series is drawn at the value 0; a channel that is not charted gives (0,
    // 0).
    const double v = row >= 0 && row < s.rows.size() ? s.rows[row].value : 0;
    return {map.X(RowX(row)), map.Y(v)};
  }
  return {};
}

void ChannelChart::FitRightAxis() {
  rightRange_ = RoundOutwards(model_.ValueSpan(true), ValueTickLimit(plotArea().height()));
}

void ChannelChart::SetFrameAxis(FrameAxis axis) {
  frameAxis_ = axis;
  (axis == FrameAxis::Time ? axisTime_ : axisFrames_)->setChecked(true);
  PlaceRows();
  // The rows in view stay in view on the new axis.
  int first = 0;
  int last = 0;
  const bool some = RowsInView(first, last);
  // Saved because FitAxes resets the value axis to everything.
  const AxisRange values = valueRange_;
  FitAxes();
  // When the rows found run from the first to the last, the whole new axis is shown; otherwise the
  // view spans the new positions of those rows, ordered with min and max.
  if (some && (first > 0 || last < rowCount() - 1)) {
    SetView({std::min(RowX(first), RowX(last)), std::max(RowX(first), RowX(last))}, values);
  } else {
    SetView(fullRowRange_, values);
  }
}

bool ChannelChart::showsTime() const {
  return frameAxis_ == FrameAxis::Time && hasTimes();
}

std::optional<double> ChannelChart::RowTime(int row) const {
  return model_.RowTime(row);
}

double ChannelChart::RowX(int row) const {
  return model_.RowX(row);
}

void ChannelChart::PlaceRows() {
  model_.Place(showsTime());
}

void ChannelChart::SetMarkedRow(int row) {
  // Any index outside the rows, not just -1, clears the mark.
  const int marked = row >= 0 && row < rowCount() ? row : -1;
  // Nothing moves or repaints when the mark is unchanged.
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
    // Example: a view of rows {10, 20} and a row at x 25 gives a shift of 25 − 15 = 10 and the
    // view {20, 30}; SetView may then clamp it against the end of the data.
    const double shift = x - (rows.low + rows.high) / 2;
    rows = {rows.low + shift, rows.high + shift};
  }
  AxisRange values = valueRange_;
  const ChartRow& r = model_.row(row);
  // A value is only chased when the row has one and it is finite; otherwise the value axis stays
  // put.
  if (r.present && std::isfinite(r.value) && (r.value < values.low || r.value > values.high)) {
    const double shift = r.value - (values.low + values.high) / 2;
    values = {values.low + shift, values.high + shift};
  }
  if (!(rows == rowRange_) || !(values == valueRange_)) SetView(rows, values);
}

bool ChannelChart::RowsInView(int& first, int& last) const {
  return model_.RowsIn(rowRange_, first, last);
}

void ChannelChart::FitAxes() {
  const int n = rowCount();
  if (showsTime()) {
    // A little room either side keeps the first and last markers whole.
    const double low = model_.lowestX();
    const double high = model_.highestX();
    // Example: times from 1000 to 1600 s give a pad of 12 and the range {988, 1612}; a single time
    // (or all equal) gets 30 s either side.
    const double pad = high > low ? (high - low) * 0.02 : 30;
    fullRowRange_ = {low - pad, high + pad};
  } else {
    // Half a row of room at either end keeps the first and last markers whole.
    fullRowRange_ = n <= 1 ? AxisRange{0, 2} : AxisRange{0.5, n + 0.5};
  }

  // Kept unrounded so that a resize can round it again for a different number of ticks.
  dataValueRange_ = model_.ValueSpan(false);
  fullValueRange_ = RoundOutwards(dataValueRange_, ValueTickLimit(plotArea().height()));
  FitRightAxis();
  SetView(fullRowRange_, fullValueRange_);
}

int ChannelChart::ValueTickLimit(double plotHeight) const {
  // One tick per 2.2 line heights, at least two; a 300 px plot with a 15 px line gives 300 / 33 =
  // 9.
  return std::max(2, static_cast<int>(plotHeight / (QFontMetricsF(font()).height() * 2.2)));
}

AxisTicks ChannelChart::ValueTicks(double plotHeight) const {
  return RoundTicks(valueRange_, ValueTickLimit(plotHeight));
}

double ChannelChart::FrameLabelWidth() const {
  // Room for a five-digit frame number plus a 12 px gap between labels.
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
    // Ticks are in row numbers counted from 1, so row 1 becomes index 0; a tick in the padding,
    // such as 0, falls outside the rows and is dropped.
    const auto row = static_cast<qsizetype>(t) - 1;
    if (row >= 0 && row < rowCount()) rows.append(static_cast<int>(row));
  }
  return rows;
}

QString ChannelChart::rowLabel(int index) const {
  // Beyond kLabelledRowLimit every row's label is empty, not only the crowded ones.
  if (rowCount() > kLabelledRowLimit) return QString();
  return model_.row(index).frame;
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
    // A zoomed view is kept but clamped again to the new full value range.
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
    // Written as a negation so that a NaN span is widened too. Example: {4.9, 5.1} with a minimum
    // of 2 becomes {4, 6}.
    if (!(r.span() >= minSpan)) {
      const double mid = (r.low + r.high) / 2;
      r = {mid - minSpan / 2, mid + minSpan / 2};
    }
    if (r.span() >= full.span()) return full;
    if (r.low < full.low) r = {full.low, full.low + r.span()};
    // Example: {9, 11} against the full {0.5, 10.5} moves to {8.5, 10.5} and keeps its span.
    if (r.high > full.high) r = {full.high - r.span(), full.high};
    return r;
  };
  rowRange_ = fit(rows, fullRowRange_,
                  std::min(showsTime() ? kShortestTimeSpan : 2.0, fullRowRange_.span()));
  // The value axis can be zoomed down to a millionth of its full span.
  valueRange_ = fit(values, fullValueRange_, fullValueRange_.span() * 1e-6);
  update();
}

QRectF ChannelChart::PlotAreaIn(const QRect& area) const {
  const QFontMetricsF fm(font());
  const double top = fm.height() / 2 + 4;
  const double bottom = 2 * fm.height() + 8;
  // The height is settled first because the value labels, and so the left margin's width, depend
  // on how many ticks fit it.
  const double height = std::max(10.0, area.height() - top - bottom);
  // Wide enough for the longest label the value axis gets at this height.
  double labelWidth = fm.horizontalAdvance(QStringLiteral("-0000"));
  const AxisTicks ticks = ValueTicks(height);
  for (const double v : ticks.values) {
    labelWidth = std::max(labelWidth, fm.horizontalAdvance(TickLabel(v, ticks.decimals)));
  }
  // A line height for the rotated axis title, gaps, then the widest value label.
  const double left = fm.height() + 6 + labelWidth + 6;
  // The second unit's axis takes room on the right for its labels and unit.
  double right = 12;
  if (model_.hasRightAxis()) {
    double rightWidth = fm.horizontalAdvance(QStringLiteral("-0000"));
    const AxisTicks rightTicks = RoundTicks(rightRange_, ValueTickLimit(height));
    for (const double v : rightTicks.values) {
      rightWidth = std::max(rightWidth, fm.horizontalAdvance(TickLabel(v, rightTicks.decimals)));
    }
    // Gap, the right axis's widest label, gap, a line height for its unit, and a small margin.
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
  // Uses the first channel's rows only; ChannelPointPosition serves the added ones.
  const double v = row >= 0 && row < rowCount() ? model_.row(row).value : 0;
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
  for (const int row : FrameTickRows(plotArea().width())) labels.append(model_.row(row).frame);
  return labels;
}

QStringList ChannelChart::valueAxisLabels() const {
  QStringList labels;
  const AxisTicks ticks = ValueTicks(plotArea().height());
  for (const double v : ticks.values) labels.append(TickLabel(v, ticks.decimals));
  return labels;
}

QString ChannelChart::valueAxisTitle() const {
  return model_.first().unit;
}

QString ChannelChart::frameAxisTitle() const {
  if (!showsTime()) return tr("Frame");
  // The date of what is in view: a clock label alone could be any day.
  int first = 0;
  int last = 0;
  if (!RowsInView(first, last)) return tr("Time (UTC)");
  // The leading date part of the full clock text of the first and last rows in view.
  const QString from = ClockText(RowX(first), true).left(10);
  const QString to = ClockText(RowX(last), true).left(10);
  // One date when the view lies within a day, otherwise a range joined by an en dash.
  return from == to ? tr("Time (UTC), %1").arg(from) : tr("Time (UTC), %1 \u2013 %2").arg(from, to);
}

void ChannelChart::Render(QPainter& painter, const QRect& area) const {
  ChartPainter(*this).Render(painter, area);
}

void ChannelChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter, rect());
  // The rubber band is drawn only here, over the rendered chart, so Render and exported pictures
  // never show it.
  if (const std::optional<QRectF> band = input_.rubberBand()) {
    painter.setPen(QPen(ChartPainter::kBandColour, 1, Qt::DashLine));
    painter.setBrush(QColor(0x1f, 0x5f, 0xbf, 0x28));
    painter.drawRect(*band);
  }
  if (hasFocus()) {
    // The arrow keys, Home, + and - work the chart while it has the focus.
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel dotted line inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

bool ChannelChart::event(QEvent* event) {
  // Tip events go to input_ alone, and its answer tells Qt whether the event was handled.
  if (event->type() == QEvent::ToolTip) return input_.ToolTip(*static_cast<QHelpEvent*>(event));
  return QWidget::event(event);
}

void ChannelChart::mousePressEvent(QMouseEvent* event) {
  // A press that input_ does not take goes on to QWidget, so the usual handling still happens.
  if (!input_.Press(*event)) QWidget::mousePressEvent(event);
}

void ChannelChart::mouseMoveEvent(QMouseEvent* event) {
  input_.Move(*event);
}

void ChannelChart::mouseReleaseEvent(QMouseEvent* event) {
  if (!input_.Release(*event)) QWidget::mouseReleaseEvent(event);
}

void ChannelChart::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!input_.DoubleClick(*event)) QWidget::mouseDoubleClickEvent(event);
}

void ChannelChart::wheelEvent(QWheelEvent* event) {
  // Wheel events always go to input_ and never reach QWidget.
  input_.Wheel(*event);
}

void ChannelChart::keyPressEvent(QKeyEvent* event) {
  if (!input_.Key(*event)) QWidget::keyPressEvent(event);
}

void ChannelChart::contextMenuEvent(QContextMenuEvent* event) {
  input_.ContextMenu(*event);
}

QString ChannelChart::TipAt(QPoint pos) const {
  return input_.TipAt(pos);
}

void ChannelChart::SetPictureSource(const QString& spacecraft, const QString& logName) {
  export_.SetPictureSource(spacecraft, logName);
}

QString ChannelChart::PictureTitle() const {
  return export_.PictureTitle();
}

QString ChannelChart::ProposedFileName(const QString& suffix) const {
  return export_.ProposedFileName(suffix);
}

QString ChannelChart::ValuesAsText() const {
  return export_.ValuesAsText();
}

QByteArray ChannelChart::ValuesAsCsv() const {
  return export_.ValuesAsCsv();
}

void ChannelChart::RenderWithTitle(QPainter& painter, int titleHeight) const {
  export_.RenderWithTitle(painter, titleHeight);
}

}  // namespace orva

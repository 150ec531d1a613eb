/*
 * Turns mouse, wheel, key, help and context-menu events on the chart into tips, picked frames and
 * view changes. Handlers read the chart's current row and value ranges and plot area, and act
 * through the chart's SetView, ResetZoom, menu popup or rowChosen signal. A press only arms a
 * drag: Press records the start point and both ranges, Move turns the drag into a rubber band
 * (left button) or a pan (right or middle) once it has moved far enough, and Release either treats
 * it as a click or applies it. Cancel drops a drag in progress, and rubberBand returns the band in
 * chart coordinates while one is being drawn.
 */
#include "chart_input.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "channel_chart.h"

namespace orva {

namespace {

// A click picks the nearest frame up to this far from its point, along the
// frame axis.
constexpr double kPickPixels = 6;
// A press that moves less than this is a click, not a drag.
constexpr int kDragPixels = 4;
// One notch of a mouse wheel.
constexpr double kWheelZoom = 0.8;
// One arrow key moves the view by this part of what it shows.
constexpr double kKeyPan = 0.1;

}  // namespace

QString ChartInput::TimeText(int row) const {
  // No time part when the row has no receive time; the date is added only when the model spans
  // many days.
  const std::optional<double> time = chart_.model_.RowTime(row);
  if (!time) return QString();
  return ClockText(*time, chart_.model_.manyDays()) + QStringLiteral(" UTC");
}

QString ChartInput::TipAt(QPoint pos) const {
  const ChartModel& model = chart_.model_;
  const QRectF plot = chart_.plotArea();
  if (!plot.contains(pos)) return QString();
  // The pointer's x is mapped back to a row position and the model picks the nearest point; unlike
  // ClickAt, there is no pixel limit here.
  const int nearest = model.NearestPoint(chart_.TransformFor(plot).RowAt(pos.x()));
  if (nearest < 0) return QString();
  const ChartRow& r = model.row(nearest);
  // The frame and, where the log gave one, its receive time, whichever of
  // them the axis counts.
  const QString time = TimeText(nearest);
  const QString frame = time.isEmpty() ? ChannelChart::tr("Frame %1").arg(r.frame)
                                       : ChannelChart::tr("Frame %1, %2").arg(r.frame, time);
  const auto value = [](const QString& data, const QString& unit) {
    return unit.isEmpty() ? data : data + QLatin1Char(' ') + unit;
  };
  const std::vector<Series>& series = model.series();
  // With the first channel alone the tip reads, e.g., "Frame 12, 12:05:40 UTC: 3.2 V".
  if (series.size() == 1) return frame + QStringLiteral(": ") + value(r.data, series[0].unit);
  // Several channels: each one's value in this frame, by name, where it has one.
  QStringList values;
  for (const Series& s : series) {
    // A channel with no present value in this frame is left out; if none has one, the tip ends in
    // ": ".
    if (nearest < s.rows.size() && s.rows[nearest].present) {
      values.append(s.name + QLatin1Char(' ') + value(s.rows[nearest].data, s.unit));
    }
  }
  return frame + QStringLiteral(": ") + values.join(QStringLiteral(", "));
}

bool ChartInput::ToolTip(const QHelpEvent& event) {
  const QString tip = TipAt(event.pos());
  // Beside the plot the chart keeps its general tip.
  QToolTip::showText(event.globalPos(), tip.isEmpty() ? chart_.toolTip() : tip, &chart_);
  return true;
}

void ChartInput::ClickAt(QPoint pos) {
  const QRectF plot = chart_.plotArea();
  if (!plot.contains(pos)) return;
  const int row = chart_.model_.NearestPoint(chart_.TransformFor(plot).RowAt(pos.x()));
  if (row < 0) return;
  // A point at x = 200 is picked by a click at 205 but not at 207.
  if (std::abs(chart_.PointPosition(row).x() - pos.x()) > kPickPixels) return;
  emit chart_.rowChosen(row);
}

void ChartInput::ZoomRows(double factor, double around) {
  const AxisRange rows = chart_.rowRange_;
  // The row under around stays where it is: rows 0–100 around 50 with factor 0.8 become 10–90.
  chart_.SetView({around - (around - rows.low) * factor, around + (rows.high - around) * factor},
                 chart_.valueRange_);
}

void ChartInput::ZoomValues(double factor, double around) {
  const AxisRange values = chart_.valueRange_;
  chart_.SetView(chart_.rowRange_, {around - (around - values.low) * factor,
                                    around + (values.high - around) * factor});
}

void ChartInput::PanBy(double rowDelta, double valueDelta) {
  const AxisRange rows = chart_.rowRange_;
  const AxisRange values = chart_.valueRange_;
  // Both ends move by the same amount, so the span shown is unchanged.
  chart_.SetView({rows.low + rowDelta, rows.high + rowDelta},
                 {values.low + valueDelta, values.high + valueDelta});
}

void ChartInput::Cancel() {
  drag_ = Drag::None;
}

std::optional<QRectF> ChartInput::rubberBand() const {
  if (drag_ != Drag::Rubber) return std::nullopt;
  // Normalised so that a drag up or to the left works, then clipped to the plot area.
  return QRectF(QPointF(dragStart_), QPointF(dragNow_)).normalized() & chart_.plotArea();
}

bool ChartInput::Press(QMouseEvent& event) {
  const Qt::MouseButton button = event.button();
  if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) {
    return false;
  }
  // The ranges are saved at the press so that Move measures a pan from where it started rather
  // than adding up each step.
  drag_ = Drag::Pending;
  dragButton_ = button;
  dragStart_ = event.position().toPoint();
  dragNow_ = dragStart_;
  dragRows_ = chart_.rowRange_;
  dragValues_ = chart_.valueRange_;
  event.accept();
  return true;
}

bool ChartInput::Move(QMouseEvent& event) {
  const QPoint pos = event.position().toPoint();
  // With no button held, a move only updates a tip that is already showing.
  if (drag_ == Drag::None) {
    // A tip on screen follows the pointer from frame to frame.
    if (QToolTip::isVisible()) {
      const QString tip = TipAt(pos);
      if (tip.isEmpty()) {
        QToolTip::hideText();
      } else {
        QToolTip::showText(event.globalPosition().toPoint(), tip, &chart_);
      }
    }
    return true;
  }
  dragNow_ = pos;
  // The distance is |dx| + |dy|: 3 pixels right and 1 down already make 4 and start a drag.
  if (drag_ == Drag::Pending && (dragNow_ - dragStart_).manhattanLength() >= kDragPixels) {
    drag_ = dragButton_ == Qt::LeftButton ? Drag::Rubber : Drag::Pan;
    QToolTip::hideText();
  }
  if (drag_ == Drag::Pan) {
    const QRectF plot = chart_.plotArea();
    const QPoint moved = dragNow_ - dragStart_;
    // Dragging right shows earlier rows, and since screen y grows downwards, dragging down shows
    // higher values. A 50-pixel drag right over a 500-pixel plot showing 100 rows shifts the view
    // by −10 rows.
    const double rows = -moved.x() / plot.width() * dragRows_.span();
    const double values = moved.y() / plot.height() * dragValues_.span();
    chart_.SetView({dragRows_.low + rows, dragRows_.high + rows},
                   {dragValues_.low + values, dragValues_.high + values});
  } else if (drag_ == Drag::Rubber) {
    chart_.update();
  }
  return true;
}

bool ChartInput::Release(QMouseEvent& event) {
  // A release of a different button than the one pressed, or with no drag armed, is left to the
  // chart.
  if (event.button() != dragButton_ || drag_ == Drag::None) return false;
  const Drag drag = drag_;
  // The drag state is cleared before acting, so whatever rowChosen or SetView triggers sees no
  // drag in progress.
  drag_ = Drag::None;
  dragButton_ = Qt::NoButton;
  const QPoint pos = event.position().toPoint();
  if (drag == Drag::Pending) {
    if (event.button() == Qt::LeftButton) ClickAt(pos);
    // A middle button released without moving does nothing.
    if (event.button() == Qt::RightButton) chart_.menu_->popup(chart_.mapToGlobal(pos));
  } else if (drag == Drag::Rubber) {
    const QRectF plot = chart_.plotArea();
    const QRectF band = QRectF(QPointF(dragStart_), QPointF(pos)).normalized() & plot;
    AxisRange rows = chart_.rowRange_;
    AxisRange values = chart_.valueRange_;
    const PlotTransform map = chart_.TransformFor(plot);
    // A side of the band narrower than kDragPixels keeps that axis as it was, so a flat horizontal
    // sweep zooms the rows only; the band's bottom edge maps to the lower value.
    if (band.width() >= kDragPixels) rows = {map.RowAt(band.left()), map.RowAt(band.right())};
    if (band.height() >= kDragPixels)
      values = {map.ValueAt(band.bottom()), map.ValueAt(band.top())};
    chart_.SetView(rows, values);
  }
  chart_.update();
  event.accept();
  return true;
}

bool ChartInput::DoubleClick(QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  // The press before the double click may have armed a drag, which is dropped here.
  drag_ = Drag::None;
  chart_.ResetZoom();
  event.accept();
  return true;
}

bool ChartInput::Wheel(QWheelEvent& event) {
  // Qt reports 120 units for each wheel notch; finer wheels give fractions, e.g. half a notch
  // zooms by 0.8 to the power 0.5.
  const double notches = event.angleDelta().y() / 120.0;
  if (notches == 0) {
    // A purely horizontal scroll is ignored so that it can go elsewhere, yet still reported as
    // seen.
    event.ignore();
    return true;
  }
  // One notch forward zooms in to 0.8 of the span; one back zooms out to 1.25 times it.
  const double factor = std::pow(kWheelZoom, notches);
  const QRectF plot = chart_.plotArea();
  const PlotTransform map = chart_.TransformFor(plot);
  const QPointF pos = event.position();
  if (event.modifiers() & Qt::ControlModifier) {
    // The pointer is clamped to the plot, so wheeling over an axis zooms around the nearest edge
    // of the plot.
    ZoomValues(factor, map.ValueAt(std::clamp(pos.y(), plot.top(), plot.bottom())));
  } else {
    ZoomRows(factor, map.RowAt(std::clamp(pos.x(), plot.left(), plot.right())));
  }
  event.accept();
  return true;
}

bool ChartInput::Key(QKeyEvent& event) {
  const AxisRange shown = chart_.rowRange_;
  const double rows = shown.span() * kKeyPan;
  const double values = chart_.valueRange_.span() * kKeyPan;
  switch (event.key()) {
    case Qt::Key_Left:
      PanBy(-rows, 0);
      break;
    case Qt::Key_Right:
      PanBy(rows, 0);
      break;
    case Qt::Key_Up:
      PanBy(0, values);
      break;
    case Qt::Key_Down:
      PanBy(0, -values);
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      // The equal key counts as plus as well; both keys zoom by one wheel notch around the middle
      // of the rows shown.
      ZoomRows(kWheelZoom, (shown.low + shown.high) / 2);
      break;
    case Qt::Key_Minus:
      ZoomRows(1 / kWheelZoom, (shown.low + shown.high) / 2);
      break;
    case Qt::Key_F10:
      // Shift+F10 opens the menu, as the menu key does, on keyboards without one.
      if (event.modifiers() != Qt::ShiftModifier) return false;
      chart_.menu_->popup(chart_.mapToGlobal(chart_.plotArea().center().toPoint()));
      break;
    case Qt::Key_Home:
      chart_.ResetZoom();
      break;
    default:
      // Keys not listed return false and are not accepted.
      return false;
  }
  event.accept();
  return true;
}

void ChartInput::ContextMenu(QContextMenuEvent& event) {
  // A right click opens the menu on its release, so that a right drag can pan;
  // the menu key and the like open it at once.
  if (event.reason() != QContextMenuEvent::Mouse) {
    chart_.menu_->popup(chart_.mapToGlobal(chart_.plotArea().center().toPoint()));
  }
  event.accept();
}

}  // namespace orva

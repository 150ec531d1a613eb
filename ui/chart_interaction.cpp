// How the user works the history chart: the pointer's tip, a click that picks
// a frame, zoom and pan by wheel, drag and keys, and the context menu.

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
#include "decoder/channel_table.h"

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

int ChannelChart::NearestPoint(double x) const {
  if (pointsAlong_.empty()) return -1;
  const auto at = [this](int row) { return xs_[static_cast<std::size_t>(row)]; };
  const auto after = std::lower_bound(pointsAlong_.begin(), pointsAlong_.end(), x,
                                      [&at](int point, double value) { return at(point) < value; });
  if (after == pointsAlong_.begin()) return *after;
  if (after == pointsAlong_.end()) return pointsAlong_.back();
  const auto before = after - 1;
  return x - at(*before) <= at(*after) - x ? *before : *after;
}

QString ChannelChart::TimeText(int row) const {
  const std::optional<double> time = RowTime(row);
  if (!time) return QString();
  return ClockText(*time, manyDays_) + QStringLiteral(" UTC");
}

QString ChannelChart::TipAt(QPoint pos) const {
  const QRectF plot = plotArea();
  if (!plot.contains(pos)) return QString();
  const int nearest = NearestPoint(TransformFor(plot).RowAt(pos.x()));
  if (nearest < 0) return QString();
  const ChartRow& r = rows_[nearest];
  // The frame and, where the log gave one, its receive time, whichever of
  // them the axis counts.
  const QString time = TimeText(nearest);
  const QString frame =
      time.isEmpty() ? tr("Frame %1").arg(r.frame) : tr("Frame %1, %2").arg(r.frame, time);
  const auto value = [](const QString& data, const QString& unit) {
    return unit.isEmpty() ? data : data + QLatin1Char(' ') + unit;
  };
  if (extras_.empty()) return frame + QStringLiteral(": ") + value(r.data, unit_);
  // Several channels: each one's value in this frame, by name, where it has one.
  QStringList values;
  if (r.present) values.append(name_ + QLatin1Char(' ') + value(r.data, unit_));
  for (const Series& s : extras_) {
    if (nearest < s.rows.size() && s.rows[nearest].present) {
      values.append(s.name + QLatin1Char(' ') + value(s.rows[nearest].data, s.unit));
    }
  }
  return frame + QStringLiteral(": ") + values.join(QStringLiteral(", "));
}

bool ChannelChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = TipAt(help->pos());
    // Beside the plot the chart keeps its general tip.
    QToolTip::showText(help->globalPos(), tip.isEmpty() ? toolTip() : tip, this);
    return true;
  }
  return QWidget::event(event);
}

void ChannelChart::ClickAt(QPoint pos) {
  const QRectF plot = plotArea();
  if (!plot.contains(pos)) return;
  const int row = NearestPoint(TransformFor(plot).RowAt(pos.x()));
  if (row < 0) return;
  if (std::abs(PointPosition(row).x() - pos.x()) > kPickPixels) return;
  emit rowChosen(row);
}

void ChannelChart::ZoomRows(double factor, double around) {
  SetView({around - (around - rowRange_.low) * factor, around + (rowRange_.high - around) * factor},
          valueRange_);
}

void ChannelChart::ZoomValues(double factor, double around) {
  SetView(rowRange_, {around - (around - valueRange_.low) * factor,
                      around + (valueRange_.high - around) * factor});
}

void ChannelChart::PanBy(double rowDelta, double valueDelta) {
  SetView({rowRange_.low + rowDelta, rowRange_.high + rowDelta},
          {valueRange_.low + valueDelta, valueRange_.high + valueDelta});
}

void ChannelChart::mousePressEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  drag_ = Drag::Pending;
  dragButton_ = button;
  dragStart_ = event->position().toPoint();
  dragNow_ = dragStart_;
  dragRows_ = rowRange_;
  dragValues_ = valueRange_;
  event->accept();
}

void ChannelChart::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (drag_ == Drag::None) {
    // A tip on screen follows the pointer from frame to frame.
    if (QToolTip::isVisible()) {
      const QString tip = TipAt(pos);
      if (tip.isEmpty()) {
        QToolTip::hideText();
      } else {
        QToolTip::showText(event->globalPosition().toPoint(), tip, this);
      }
    }
    return;
  }
  dragNow_ = pos;
  if (drag_ == Drag::Pending && (dragNow_ - dragStart_).manhattanLength() >= kDragPixels) {
    drag_ = dragButton_ == Qt::LeftButton ? Drag::Rubber : Drag::Pan;
    QToolTip::hideText();
  }
  if (drag_ == Drag::Pan) {
    const QRectF plot = plotArea();
    const QPoint moved = dragNow_ - dragStart_;
    const double rows = -moved.x() / plot.width() * dragRows_.span();
    const double values = moved.y() / plot.height() * dragValues_.span();
    SetView({dragRows_.low + rows, dragRows_.high + rows},
            {dragValues_.low + values, dragValues_.high + values});
  } else if (drag_ == Drag::Rubber) {
    update();
  }
}

void ChannelChart::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != dragButton_ || drag_ == Drag::None) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const Drag drag = drag_;
  drag_ = Drag::None;
  dragButton_ = Qt::NoButton;
  const QPoint pos = event->position().toPoint();
  if (drag == Drag::Pending) {
    if (event->button() == Qt::LeftButton) ClickAt(pos);
    if (event->button() == Qt::RightButton) menu_->popup(mapToGlobal(pos));
  } else if (drag == Drag::Rubber) {
    const QRectF plot = plotArea();
    const QRectF band = QRectF(QPointF(dragStart_), QPointF(pos)).normalized() & plot;
    AxisRange rows = rowRange_;
    AxisRange values = valueRange_;
    const PlotTransform map = TransformFor(plot);
    if (band.width() >= kDragPixels) rows = {map.RowAt(band.left()), map.RowAt(band.right())};
    if (band.height() >= kDragPixels)
      values = {map.ValueAt(band.bottom()), map.ValueAt(band.top())};
    SetView(rows, values);
  }
  update();
  event->accept();
}

void ChannelChart::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    drag_ = Drag::None;
    ResetZoom();
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void ChannelChart::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) {
    event->ignore();
    return;
  }
  const double factor = std::pow(kWheelZoom, notches);
  const QRectF plot = plotArea();
  const QPointF pos = event->position();
  if (event->modifiers() & Qt::ControlModifier) {
    ZoomValues(factor, TransformFor(plot).ValueAt(std::clamp(pos.y(), plot.top(), plot.bottom())));
  } else {
    ZoomRows(factor, TransformFor(plot).RowAt(std::clamp(pos.x(), plot.left(), plot.right())));
  }
  event->accept();
}

void ChannelChart::keyPressEvent(QKeyEvent* event) {
  const double rows = rowRange_.span() * kKeyPan;
  const double values = valueRange_.span() * kKeyPan;
  switch (event->key()) {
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
      ZoomRows(kWheelZoom, (rowRange_.low + rowRange_.high) / 2);
      break;
    case Qt::Key_Minus:
      ZoomRows(1 / kWheelZoom, (rowRange_.low + rowRange_.high) / 2);
      break;
    case Qt::Key_F10:
      // Shift+F10 opens the menu, as the menu key does, on keyboards without one.
      if (event->modifiers() != Qt::ShiftModifier) {
        QWidget::keyPressEvent(event);
        return;
      }
      menu_->popup(mapToGlobal(plotArea().center().toPoint()));
      break;
    case Qt::Key_Home:
      ResetZoom();
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void ChannelChart::contextMenuEvent(QContextMenuEvent* event) {
  // A right click opens the menu on its release, so that a right drag can pan;
  // the menu key and the like open it at once.
  if (event->reason() != QContextMenuEvent::Mouse) {
    menu_->popup(mapToGlobal(plotArea().center().toPoint()));
  }
  event->accept();
}

}  // namespace orva

#pragma once

#include <QPoint>
#include <QRectF>
#include <QString>
#include <optional>

#include "chart_axis.h"

class QContextMenuEvent;
class QHelpEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace orva {

class ChannelChart;

// How the user works the history chart: the pointer's tip, a click that picks
// a frame, zoom and pan by wheel, drag and keys, and the context menu. Each
// handler answers whether it took the event; the chart passes on the others.
class ChartInput {
 public:
  explicit ChartInput(ChannelChart& chart) : chart_(chart) {}

  bool ToolTip(const QHelpEvent& event);
  bool Press(QMouseEvent& event);
  bool Move(QMouseEvent& event);
  bool Release(QMouseEvent& event);
  bool DoubleClick(QMouseEvent& event);
  bool Wheel(QWheelEvent& event);
  bool Key(QKeyEvent& event);
  void ContextMenu(QContextMenuEvent& event);
  // Forgets a drag under way: the rows it started on are gone.
  void Cancel();

  // The tip for the pointer at pos: the nearest frame with a point, or "".
  QString TipAt(QPoint pos) const;
  // The band a left drag spans over the plot while it lasts.
  std::optional<QRectF> rubberBand() const;

 private:
  enum class Drag { None, Pending, Rubber, Pan };

  QString TimeText(int row) const;
  void ClickAt(QPoint pos);
  void ZoomRows(double factor, double around);
  void ZoomValues(double factor, double around);
  void PanBy(double rowDelta, double valueDelta);

  ChannelChart& chart_;
  Drag drag_ = Drag::None;
  Qt::MouseButton dragButton_ = Qt::NoButton;
  QPoint dragStart_;
  QPoint dragNow_;
  AxisRange dragRows_;
  AxisRange dragValues_;
};

}  // namespace orva

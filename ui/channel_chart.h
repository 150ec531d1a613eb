#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "chart_axis.h"
#include "chart_export.h"
#include "chart_input.h"
#include "chart_model.h"

class QAction;
class QActionGroup;
class QMenu;
class QPainter;

namespace orva {

// What the horizontal axis counts: the rows (frame by frame) or the time the
// frames were received.
enum class FrameAxis { Frames, Time };

// The history chart: the charted channels' values over the rows, row 1 at the
// left, each line joining its channel's own points and broken where frames
// were lost. The widget holds the view (what is shown of the model, the
// axes, the marked row); the model holds the series, the painter draws them,
// and input and export are parts of their own. The rows are kept as given so
// that they can be read back.
class ChannelChart : public QWidget {
  Q_OBJECT

 public:
  // Asks where to save; "" when cancelled. Tests put their own here.
  using SaveChooser = ChartExport::SaveChooser;

  explicit ChannelChart(QWidget* parent = nullptr);

  // Replaces every row at once and shows all of them. channel names the
  // values' name and unit for the tips, the value axis and the exports.
  void SetRows(QList<ChartRow> rows, int channel = -1);
  // The same for a channel whose name and unit are not ORVA's (a station's).
  void SetRows(QList<ChartRow> rows, int channel, const QString& name, const QString& unit);
  QString channelName() const { return model_.first().name; }

  // Further channels beside the one SetRows charted, each in its own colour,
  // with a legend. A channel of the first one's unit shares its value axis;
  // one of another unit gets a second axis on the right. At most two units:
  // a channel of a third is refused (false, nothing changes). SetRows takes
  // them all away.
  bool AddChannel(QList<ChartRow> rows, int channel, const QString& name, const QString& unit);
  void RemoveChannel(int channel);
  // Every charted channel, the first one first.
  QList<int> chartedChannels() const;
  // The units of the two value axes; the second is "" while one unit is shown.
  QStringList units() const;
  // The legend's entries, "name [unit]" in the channels' order; none for a
  // single channel.
  QStringList legend() const;
  // The right-hand value axis: its shown range and labels; none while one
  // unit is shown.
  AxisRange rightValueRange() const { return rightRange_; }
  QStringList rightAxisLabels() const;
  // Where the added channel's point of a row is drawn.
  QPointF ChannelPointPosition(int channel, int row) const;
  // What the plot says instead of an empty grid when no row has a point; ""
  // while it has points, or no rows at all.
  QString emptyText() const;

  // The horizontal axis the user chose; Time shows as Frames while no row
  // has a time. The choice is kept for the next start.
  void SetFrameAxis(FrameAxis axis);
  FrameAxis frameAxis() const { return frameAxis_; }
  bool showsTime() const;
  bool hasTimes() const { return model_.hasTimes(); }
  // The receive time of a row in seconds since 1970 UTC: its own, or that of
  // the latest row before it with one (the first time for rows before any).
  std::optional<double> RowTime(int row) const;
  // The horizontal position of a row in the axis's units: its row number
  // counted from 1, or its receive time.
  double RowX(int row) const;

  int rowCount() const { return model_.rowCount(); }
  const ChartRow& row(int index) const { return model_.row(index); }
  // Rows are labelled with their frame numbers while there are at most this
  // many; a longer chart labels none. The frame axis numbers its round rows
  // either way.
  static constexpr int kLabelledRowLimit = 200;
  // The row's label: its frame number, or "" in a chart of more rows.
  QString rowLabel(int index) const;

  // The marked row (0-based, as the frame list counts), or -1 for none. A
  // zoomed view moves to show it.
  void SetMarkedRow(int row);
  int markedRow() const { return markedRow_; }

  // What is shown: the frame axis in row numbers (row 1 is the first entry)
  // or in seconds since 1970 UTC, the value axis in the channel's unit.
  AxisRange rowRange() const { return rowRange_; }
  AxisRange valueRange() const { return valueRange_; }
  AxisRange fullRowRange() const { return fullRowRange_; }
  AxisRange fullValueRange() const { return fullValueRange_; }
  void ShowRowRange(AxisRange rows);
  void ResetZoom();

  QStringList rowAxisLabels() const;
  QStringList valueAxisLabels() const;
  QString valueAxisTitle() const;
  QString frameAxisTitle() const;

  // Where a row's point is drawn, in widget coordinates; the plot area.
  QPointF PointPosition(int row) const;
  QRectF plotArea() const;
  // The tip for the pointer at pos: the nearest frame with a point, or "".
  QString TipAt(QPoint pos) const;

  // The shown channel as text: tab-separated for the clipboard (the user's
  // decimal separator), CSV as orva-decode writes its cells.
  QString ValuesAsText() const;
  QByteArray ValuesAsCsv() const;

  void SetSaveChooser(SaveChooser chooser) { export_.SetSaveChooser(std::move(chooser)); }
  // What saved pictures name besides the channel: the spacecraft and the log.
  void SetPictureSource(const QString& spacecraft, const QString& logName);
  // The title of a saved picture: spacecraft, channel with unit, log and the
  // frames in view; and the file name the save dialog proposes from it.
  QString PictureTitle() const;
  QString ProposedFileName(const QString& suffix) const;
  QMenu* contextMenu() const { return menu_; }
  QAction* framesAxisAction() const { return axisFrames_; }
  QAction* timeAxisAction() const { return axisTime_; }
  // Draws the whole chart into painter over area, as on screen without the
  // pointer's rubber band.
  void Render(QPainter& painter, const QRect& area) const;
  // The same below a band with the picture's title, for saved pictures.
  void RenderWithTitle(QPainter& painter, int titleHeight) const;

 signals:
  // The user clicked the point of this row (0-based).
  void rowChosen(int row);
  // A save went wrong; the text says what, in the program's voice.
  void saveFailed(const QString& message);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  friend class ChartPainter;
  friend class ChartInput;
  friend class ChartExport;

  // Fits both axes to the model's rows and values and shows everything.
  void FitAxes();
  void PlaceRows();
  // Moves a zoomed view so that the row is in it.
  void BringIntoView(int row);
  // The first and last rows whose position lies in the view; false when none does.
  bool RowsInView(int& first, int& last) const;
  // How many value ticks fit a plot of this height.
  int ValueTickLimit(double plotHeight) const;
  // The ticks of either axis, for the labels read back and the drawing alike:
  // the value axis's for a plot of this height, the frame axis's as 0-based
  // rows for a plot of this width.
  AxisTicks ValueTicks(double plotHeight) const;
  double FrameLabelWidth() const;
  QList<int> FrameTickRows(double plotWidth) const;
  AxisTicks TimeTicks(double plotWidth) const;
  PlotTransform TransformFor(const QRectF& plot) const { return {plot, rowRange_, valueRange_}; }
  void SetView(AxisRange rows, AxisRange values);
  QRectF PlotAreaIn(const QRect& area) const;
  void FitRightAxis();
  // The frames in view stay in view when a channel comes or goes; the value
  // axes take in the values charted now.
  void KeepRowsInView();
  void DescribeForReaders();

  ChartModel model_;
  AxisRange rightRange_{0, 1};
  FrameAxis frameAxis_ = FrameAxis::Frames;
  int markedRow_ = -1;
  AxisRange rowRange_{0, 2};
  AxisRange valueRange_{0, 1};
  AxisRange fullRowRange_{0, 2};
  AxisRange fullValueRange_{0, 1};
  AxisRange dataValueRange_{0, 1};  // the values with a little room, not yet rounded

  QMenu* menu_;
  QAction* copyValues_;
  QAction* saveCsv_;
  QAction* savePng_;
  QAction* saveSvg_;
  QAction* resetZoom_;
  QActionGroup* axisGroup_;
  QAction* axisFrames_;
  QAction* axisTime_;
  ChartInput input_;
  ChartExport export_;
};

}  // namespace orva

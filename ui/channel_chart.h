#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "chart_axis.h"

class QAction;
class QMenu;
class QPainter;

namespace orva {

// One row of the chart: the frame-list entry it stands for and the value as
// the value box shows it. A row whose frame did not carry the channel has no
// data and no point.
struct ChartRow {
  QString frame;
  QString data;
  double value = 0;
  bool present = true;
};

// The history chart: the channel's values over the rows, row 1 at the left,
// the line broken where a frame did not carry the channel. The rows are kept
// as given so that they can be read back. The user zooms, pans, picks a frame
// by clicking near its point and saves the values or the picture.
class ChannelChart : public QWidget {
  Q_OBJECT

 public:
  // Asks where to save; "" when cancelled. Tests put their own here.
  using SaveChooser =
      std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;

  explicit ChannelChart(QWidget* parent = nullptr);

  // Replaces every row at once and shows all of them. channel names the
  // values' name and unit for the tips, the value axis and the exports.
  void SetRows(QList<ChartRow> rows, int channel = -1);

  int rowCount() const { return static_cast<int>(rows_.size()); }
  const ChartRow& row(int index) const { return rows_.at(index); }
  // Rows are labelled with their frame numbers while there are at most this
  // many; a longer chart labels none. The frame axis numbers its round rows
  // either way.
  static constexpr int kLabelledRowLimit = 200;
  // The row's label: its frame number, or "" in a chart of more rows.
  QString rowLabel(int index) const;

  // The marked row (0-based, as the frame list counts), or -1 for none.
  void SetMarkedRow(int row);
  int markedRow() const { return markedRow_; }

  // What is shown: the frame axis in row numbers (row 1 is the first entry),
  // the value axis in the channel's unit.
  AxisRange rowRange() const { return rowRange_; }
  AxisRange valueRange() const { return valueRange_; }
  AxisRange fullRowRange() const { return fullRowRange_; }
  AxisRange fullValueRange() const { return fullValueRange_; }
  void ShowRowRange(AxisRange rows);
  void ResetZoom();

  QStringList rowAxisLabels() const;
  QStringList valueAxisLabels() const;
  QString valueAxisTitle() const;

  // Where a row's point is drawn, in widget coordinates; the plot area.
  QPointF PointPosition(int row) const;
  QRectF plotArea() const;
  // The tip for the pointer at pos: the nearest frame with a point, or "".
  QString TipAt(QPoint pos) const;

  // The shown channel as text: tab-separated for the clipboard (the user's
  // decimal separator), CSV as orva-decode writes its cells.
  QString ValuesAsText() const;
  QByteArray ValuesAsCsv() const;

  void SetSaveChooser(SaveChooser chooser) { chooseSave_ = std::move(chooser); }
  // What saved pictures name besides the channel: the spacecraft and the log.
  void SetPictureSource(const QString& spacecraft, const QString& logName);
  // The title of a saved picture: spacecraft, channel with unit, log and the
  // frames in view; and the file name the save dialog proposes from it.
  QString PictureTitle() const;
  QString ProposedFileName(const QString& suffix) const;
  QMenu* contextMenu() const { return menu_; }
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
  enum class Drag { None, Pending, Rubber, Pan };

  void FitAxes();
  // How many value ticks fit a plot of this height.
  int ValueTickLimit(double plotHeight) const;
  // The ticks of either axis, for the labels read back and the drawing alike:
  // the value axis's for a plot of this height, the frame axis's as 0-based
  // rows for a plot of this width.
  AxisTicks ValueTicks(double plotHeight) const;
  double FrameLabelWidth() const;
  QList<int> FrameTickRows(double plotWidth) const;
  PlotTransform TransformFor(const QRectF& plot) const { return {plot, rowRange_, valueRange_}; }
  void SetView(AxisRange rows, AxisRange values);
  QRectF PlotAreaIn(const QRect& area) const;
  // The index in points_ of the point nearest to row r along the frame axis.
  int NearestPoint(double r) const;
  void ZoomRows(double factor, double around);
  void ZoomValues(double factor, double around);
  void PanBy(double rowDelta, double valueDelta);
  void ClickAt(QPoint pos);

  void CopyValues();
  void SaveCsv();
  void SavePng();
  void SaveSvg();
  bool WriteFile(const QString& kind, const QString& path, const QByteArray& bytes);

  QList<ChartRow> rows_;
  // The rows that have a point, ascending: only finite values of frames that
  // carried the channel.
  std::vector<int> points_;
  int channel_ = -1;
  int markedRow_ = -1;
  AxisRange rowRange_{0, 2};
  AxisRange valueRange_{0, 1};
  AxisRange fullRowRange_{0, 2};
  AxisRange fullValueRange_{0, 1};
  AxisRange dataValueRange_{0, 1};  // the values with a little room, not yet rounded

  Drag drag_ = Drag::None;
  Qt::MouseButton dragButton_ = Qt::NoButton;
  QPoint dragStart_;
  QPoint dragNow_;
  AxisRange dragRows_;
  AxisRange dragValues_;

  SaveChooser chooseSave_;
  QString spacecraft_;
  QString logName_;
  QMenu* menu_;
  QAction* copyValues_;
  QAction* saveCsv_;
  QAction* savePng_;
  QAction* saveSvg_;
  QAction* resetZoom_;
};

}  // namespace orva

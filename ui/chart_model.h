#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "chart_axis.h"

namespace orva {

// One row of the chart: the frame-list entry it stands for and the value as
// the value box shows it. A row whose frame did not carry the channel has no
// data and no point.
struct ChartRow {
  QString frame;
  QString data;
  double value = 0;
  bool present = true;
  // The frame's stretch of unbroken reception: the line joins the channel's
  // own points within one stretch, across frames that did not carry it, and
  // breaks where frames were lost.
  int segment = 0;
  // When the frame's line was received, in seconds since 1970 UTC; none when
  // the line gave no time.
  std::optional<double> time;
};

// One charted channel: its samples, one row for each frame the chart draws,
// with its name, unit and colour, and the value axis it is read on.
struct Series {
  int channel = -1;
  QString name;
  QString unit;
  QList<ChartRow> rows;
  // The rows that have a point: only finite values of frames that carried
  // the channel, ascending.
  std::vector<int> points;
  QColor colour;
  bool right = false;  // on the second unit's axis, at the right
};

// What the chart draws, apart from how: the charted channels, the first one
// first, and where their rows lie along the frame axis. The first series
// gives the rows their frames, times and stretches of reception.
class ChartModel {
 public:
  ChartModel();

  // The first channel alone, every other one taken away.
  void SetFirst(QList<ChartRow> rows, int channel, const QString& name, const QString& unit);
  // A channel beside the first, in a colour of its own; one of another unit
  // than the first goes on the right-hand axis. False for a third unit.
  bool Add(QList<ChartRow> rows, int channel, const QString& name, const QString& unit);
  // False when the channel was not charted beside the first.
  bool Remove(int channel);

  const std::vector<Series>& series() const { return series_; }
  const Series& first() const { return series_.front(); }
  int rowCount() const { return static_cast<int>(first().rows.size()); }
  const ChartRow& row(int index) const { return first().rows.at(index); }

  QList<int> channels() const;
  QStringList units() const;
  QStringList legend() const;
  bool hasRightAxis() const;
  // What the plot says when no row has a point; "" otherwise.
  QString emptyText() const;
  static QString ColumnName(const QString& name, const QString& unit);

  // The values of the series on the left or the right axis, with a little
  // room, as a value axis fits them; 0 to 1 when there are none.
  AxisRange ValueSpan(bool right) const;
  static AxisRange FitValues(double low, double high);

  bool hasTimes() const { return firstTimed_ >= 0; }
  // The rows' times fall on more than one UTC day.
  bool manyDays() const { return manyDays_; }
  // The receive time of a row: its own, or that of the latest row before it
  // with one (the first time for rows before any).
  std::optional<double> RowTime(int row) const;

  // Puts the rows along the frame axis: by row number, or by receive time.
  void Place(bool byTime);
  // A row's position along the frame axis.
  double RowX(int row) const;
  double lowestX() const;
  double highestX() const;
  // The row of the point nearest to x along the frame axis, or -1.
  int NearestPoint(double x) const;
  // The first and last rows whose position lies in range; false when none does.
  bool RowsIn(AxisRange range, int& first, int& last) const;

 private:
  static std::vector<int> PointsOf(const QList<ChartRow>& rows);

  std::vector<Series> series_;
  // Each row's position along the frame axis.
  std::vector<double> xs_;
  // The rows where any series has a point, ordered along the frame axis,
  // which receive times need not follow.
  std::vector<int> pointsAlong_;
  int firstTimed_ = -1;  // the first row with a time of its own
  bool manyDays_ = false;
};

}  // namespace orva

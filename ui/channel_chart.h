#pragma once

#include <QChartView>
#include <QList>
#include <QString>
#include <QStringList>

class QChart;
class QLineSeries;
class QValueAxis;

namespace orva {

// One row of the chart: the frame-list entry it stands for, the value as the
// value box shows it, and the row's label ("" from 201 rows on).
struct ChartRow {
  QString frame;
  QString data;
  QString label;
  double value = 0;
};

// The history chart: one line over the rows, row 1 at the left. The rows are
// kept as given so that they can be read back.
class ChannelChart : public QChartView {
  Q_OBJECT

 public:
  explicit ChannelChart(QWidget* parent = nullptr);

  // Replaces every row at once.
  void SetRows(QList<ChartRow> rows);

  int rowCount() const { return static_cast<int>(rows_.size()); }
  const ChartRow& row(int index) const { return rows_.at(index); }
  QLineSeries* series() const { return series_; }
  QValueAxis* rowAxis() const { return rowAxis_; }
  QValueAxis* valueAxis() const { return valueAxis_; }

 private:
  void ShowTip(const QPointF& point, bool entered);
  void FitAxes();

  QList<ChartRow> rows_;
  QChart* chart_;
  QLineSeries* series_;
  QValueAxis* rowAxis_;
  QValueAxis* valueAxis_;
};

}  // namespace orva

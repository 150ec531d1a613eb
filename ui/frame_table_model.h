#pragma once

#include <QAbstractTableModel>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/frame_rows.h"
#include "decoder/record_store.h"
#include "station/log_stats.h"

namespace orva {

// One frame of a run as the frames table keeps it. Of the line only its start
// is kept, up to the sender's ">": all that the time and source columns read,
// so that a run of very long lines does not cost the table their bytes again.
// Of the report the same holds for "T#" and the sequence.
struct FrameTableRow {
  long long frame = 0;
  std::string lead;
  TelemetryRecord record;
};

FrameTableRow MakeFrameTableRow(long long frame, std::string_view line,
                                const TelemetryRecord& record);

// Every frame of a run, one row each: frame, time, source, sequence, status
// bits and the twenty channels, a channel's cell empty where the frame's
// report did not carry it. Rows stay in the run's order; a view sorts them
// through a proxy by kSortRole.
class FrameTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kFixedColumns = 5;  // frame, time, source, sequence, status_bits
  static constexpr int kColumnCount = kFixedColumns + kChannelCount;
  // Numbers as numbers (a cell without a value has none), text as text.
  static constexpr int kSortRole = Qt::UserRole;

  explicit FrameTableModel(QObject* parent = nullptr);

  // The columns as orva-decode --columns names them, the table's in order.
  static const std::vector<Column>& Columns();

  void SetRows(std::vector<FrameTableRow> rows);
  void AppendRows(std::vector<FrameTableRow> rows);
  const std::vector<FrameTableRow>& rows() const { return rows_; }
  // The row of a frame, -1 when the table has none.
  int RowOfFrame(long long frame) const;
  // Each channel's finite values over all rows.
  const std::array<ChannelSums, kChannelCount>& channelSums() const { return sums_; }

  // The whole table in the run's order, as orva-decode --columns writes it.
  std::string Csv() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 signals:
  // The channel sums changed (new rows, or a new run).
  void sumsChanged();

 private:
  void AddToSums(const FrameTableRow& row);

  std::vector<FrameTableRow> rows_;
  std::array<ChannelSums, kChannelCount> sums_{};
  QString decimalPoint_;
};

}  // namespace orva

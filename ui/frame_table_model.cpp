/*
 * Builds the frames table's rows from decoded lines and serves them to views. MakeFrameTableRow
 * keeps a line's lead and a short prefix of its report. The model keeps its rows in the run's
 * order and its per-channel sums current on every SetRows or AppendRows, then signals sumsChanged.
 * It finds a frame's row by binary search and answers display, sort and alignment roles by column
 * kind; Csv writes the same rows through the same column list.
 */
#include "frame_table_model.h"

#include <QLocale>
#include <algorithm>

#include "decoder/channel_table.h"
#include "decoder/line_fields.h"
#include "text_decoding.h"

namespace orva {

namespace {

// "T#" and the three characters of the sequence.
constexpr std::size_t kReportKept = 5;

std::string_view SequenceOf(const TelemetryRecord& record) {
  // The start is clamped to the report's size, so a report shorter than two characters gives an
  // empty view instead of throwing; substr then takes up to three characters, e.g. "T#042,..."
  // gives "042".
  return std::string_view(record.Report).substr(std::min<std::size_t>(2, record.Report.size()), 3);
}

// Where the line's time and source end: after the sender's ">", or after the
// time (and its "]") when the line names no sender.
std::size_t LeadLength(std::string_view line) {
  if (const std::string_view source = LineSource(line); !source.empty()) {
    // Both views point into line, so the pointer difference is the source's offset; e.g. a source
    // of 3 characters at offset 11 gives 11 + 3 + 1 = 15, keeping the ">".
    return static_cast<std::size_t>(source.data() - line.data()) + source.size() + 1;
  }
  if (const std::string_view time = LineTime(line); !time.empty()) {
    const std::size_t end = static_cast<std::size_t>(time.data() - line.data()) + time.size();
    // E.g. "[12:00:00]" has its time at offset 1 and 8 long, ending at 9; the extra 1 keeps the
    // "]".
    return line.starts_with('[') ? end + 1 : end;
  }
  // With neither a source nor a time, the lead is empty and both of those cells stay empty.
  return 0;
}

}  // namespace

FrameTableRow MakeFrameTableRow(long long frame, std::string_view line,
                                const TelemetryRecord& record) {
  FrameTableRow row;
  row.frame = frame;
  row.lead.assign(line.substr(0, LeadLength(line)));
  row.record.Report.assign(std::string_view(record.Report).substr(0, kReportKept));
  row.record.StatusBits = record.StatusBits;
  row.record.Values = record.Values;
  row.record.written = record.written;
  return row;
}

FrameTableModel::FrameTableModel(QObject* parent)
    : QAbstractTableModel(parent), decimalPoint_(QLocale().decimalPoint()) {}

const std::vector<Column>& FrameTableModel::Columns() {
  static const std::vector<Column> columns = [] {
    std::vector<Column> c = {{ColumnKind::Frame, 0},
                             {ColumnKind::Time, 0},
                             {ColumnKind::Source, 0},
                             {ColumnKind::Sequence, 0},
                             {ColumnKind::StatusBits, 0}};
    for (int i = 0; i < kChannelCount; ++i) c.push_back({ColumnKind::Channel, i});
    return c;
  }();
  return columns;
}

void FrameTableModel::SetRows(std::vector<FrameTableRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  // The sums are zeroed before they are rebuilt, so a new run carries nothing over from the
  // previous one.
  sums_ = {};
  for (const FrameTableRow& row : rows_) AddToSums(row);
  endResetModel();
  emit sumsChanged();
}

void FrameTableModel::AppendRows(std::vector<FrameTableRow> rows) {
  // An empty batch returns before beginInsertRows, which would otherwise be given a last row
  // before its first, and sends no sumsChanged.
  if (rows.empty()) return;
  const int first = static_cast<int>(rows_.size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
  for (FrameTableRow& row : rows) {
    AddToSums(row);
    rows_.push_back(std::move(row));
  }
  endInsertRows();
  emit sumsChanged();
}

void FrameTableModel::AddToSums(const FrameTableRow& row) {
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    if (row.record.written.test(i)) orva::AddToSums(sums_[i], row.record.Values[i]);
  }
}

int FrameTableModel::RowOfFrame(long long frame) const {
  // The binary search relies on rows_ being ordered by rising frame number; a frame that is absent
  // gives -1, not a neighbour's row.
  const auto it = std::lower_bound(
      rows_.begin(), rows_.end(), frame,
      [](const FrameTableRow& row, long long wanted) { return row.frame < wanted; });
  if (it == rows_.end() || it->frame != frame) return -1;
  return static_cast<int>(it - rows_.begin());
}

std::string FrameTableModel::Csv() const {
  std::string csv = CsvHeader(Columns());
  for (const FrameTableRow& row : rows_) {
    AppendCsvRow(csv, Columns(), RowSource{row.frame, {}, 0, row.lead, &row.record, nullptr});
  }
  return csv;
}

int FrameTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FrameTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant FrameTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  // Only display, sort and alignment roles are answered; every other role gets an invalid variant.
  if (role != Qt::DisplayRole && role != kSortRole && role != Qt::TextAlignmentRole) return {};
  const FrameTableRow& row = rows_[static_cast<std::size_t>(index.row())];
  const Column& column = Columns()[static_cast<std::size_t>(index.column())];
  const bool number = column.kind == ColumnKind::Frame || column.kind == ColumnKind::Channel;
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(number ? Qt::AlignRight | Qt::AlignVCenter
                                      : Qt::AlignLeft | Qt::AlignVCenter);
  }
  switch (column.kind) {
    case ColumnKind::Frame:
      return role == kSortRole ? QVariant(row.frame) : QVariant(QString::number(row.frame));
    case ColumnKind::Time:
      return LogText(LineTime(row.lead));
    case ColumnKind::Source:
      return LogText(LineSource(row.lead));
    case ColumnKind::Sequence:
      return LogText(SequenceOf(row.record));
    case ColumnKind::StatusBits:
      return LogText(row.record.StatusBits);
    case ColumnKind::Channel: {
      const auto channel = static_cast<std::size_t>(column.channel);
      // An uncarried channel gives an invalid variant, which the view shows as an empty cell and
      // FrameSortModel places last.
      if (!row.record.written.test(channel)) return {};
      const double value = row.record.Values[channel];
      return role == kSortRole ? QVariant(value) : QVariant(DisplayValue(value, decimalPoint_));
    }
    default:
      return {};
  }
}

QVariant FrameTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumnCount) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  static const QStringList kFixed = {QStringLiteral("frame"), QStringLiteral("time"),
                                     QStringLiteral("source"), QStringLiteral("sequence"),
                                     QStringLiteral("status_bits")};
  // A channel section maps to Channels()[section - 5], e.g. section 7 is channel 2, named "name
  // [unit]".
  if (section < kFixedColumns) return kFixed[section];
  const ChannelInfo& info = Channels()[static_cast<std::size_t>(section - kFixedColumns)];
  return QString::fromStdString(TrimmedName(info) + " [" + info.Unit + "]");
}

}  // namespace orva

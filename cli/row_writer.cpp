/*
 * Row formats each frame into buffer_ in one of three ways: CSV, the chosen JSON columns, or the
 * default JSON layout. WriteOut passes the buffer to out_ once it holds a block, unless rows are
 * being held. Once failed_ or dropped_ is set, Row, WriteOut and Flush put nothing more out, and
 * error_ keeps the errno of the first failure.
 */
#include "row_writer.h"

#include <cerrno>

namespace orva {
namespace {

// Rows go out in blocks of about this size.
constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

RowWriter::RowWriter(std::FILE* out, Format format, const std::vector<Column>& columns,
                     bool withLog)
    : out_(out),
      format_(format),
      custom_(!columns.empty()),
      withLog_(withLog),
      columns_(custom_ ? columns : DefaultColumns(withLog)) {}

void RowWriter::Header() {
  if (format_ == Format::Csv) buffer_ += CsvHeader(columns_);
}

void RowWriter::Row(long long frame, const TelemetryRecord& record) {
  if (failed_ || dropped_) return;
  const RowSource row{frame, log_, lineNumber_, line_, &record, &zone_};
  if (format_ == Format::Csv) {
    AppendCsvRow(buffer_, columns_, row);
  } else if (custom_) {
    AppendJsonColumns(buffer_, columns_, row);
  } else {
    AppendJsonRow(buffer_, row, withLog_);
  }
  if (!holdRows_ && buffer_.size() >= kBlockSize) WriteOut();
}

void RowWriter::WriteOut() {
  if (!failed_ && !dropped_ && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
    failed_ = true;
    error_ = errno;
  }
  // The buffer is emptied even when the write failed, so a failed or dropped output never holds
  // rows in memory.
  buffer_.clear();
}

void RowWriter::Drop() {
  dropped_ = true;
  buffer_.clear();
}

void RowWriter::Fail(int error) {
  // A zero error still marks a failure: error() then gives EIO, so a message always has a cause.
  if (!failed_) error_ = error != 0 ? error : EIO;
  failed_ = true;
  buffer_.clear();
}

bool RowWriter::Flush() {
  WriteOut();
  if (!failed_ && !dropped_ && (std::fflush(out_) != 0 || std::ferror(out_))) {
    failed_ = true;
    error_ = errno;
  }
  return !failed_;
}

}  // namespace orva

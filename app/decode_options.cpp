/*
 * Collects rows into RowWriter's buffer as CSV or JSON lines until Flush writes them, and prints
 * run messages for StderrObserver on err.
 */
#include "decode_options.h"

#include "decoder/frame_rows.h"

namespace orva {

void RowWriter::Header() {
  if (format_ == Format::Csv) buffer_ += CsvHeader();
}

void RowWriter::Row(int frame, const TelemetryRecord& record) {
  if (format_ == Format::Csv) {
    AppendCsvRow(buffer_, frame, record);
  } else {
    AppendJsonRow(buffer_, frame, record);
  }
}

// The buffer is cleared even when writing fails; false reports an error from the flush or one
// already set on the stream.
bool RowWriter::Flush() {
  std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
  buffer_.clear();
  return std::fflush(out_) == 0 && !std::ferror(out_);
}

void StderrObserver::Message(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(err_);
}

}  // namespace orva

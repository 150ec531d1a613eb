// The CSV and JSON Lines rows of one frame, from arbitrary report and line bytes.
//
// Input: byte 0 sets the frame number's size (bit 0: past the 2500 listed
// ones, bit 1: negative, for frames the run never makes) and, with no column
// list, the log column (bit 2). Byte 1 is how many columns follow (0: the
// default layout), each one byte naming a column (mod 28: the eight named
// columns, then the twenty channels). Then one byte of log name length and two
// of report length (little-endian), the log name, the report; the rest is the
// line. Lengths past the end of the input take what is there.
//
// With ORVA_FUZZ_ROWS naming a folder, each input's rows are also written there
// (<n>.csv, <n>.jsonl) for fuzz/check-rows, which reads them with Python's
// strict csv reader and its JSON parser.

#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "decoder/frame_rows.h"
#include "decoder/report_parser.h"
#include "row_readers.h"

namespace {

using orva::Column;
using orva::ColumnKind;

constexpr int kNamedKinds = 8;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}
  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return b;
  }
  std::string_view Take(std::size_t n) {
    const std::string_view part = bytes_.substr(0, n);
    bytes_.remove_prefix(part.size());
    return part;
  }
  std::string_view Rest() const { return bytes_; }

 private:
  std::string_view bytes_;
};

Column ColumnFrom(std::uint8_t b) {
  const int pick = b % (kNamedKinds + orva::kChannelCount);
  if (pick < kNamedKinds) return {static_cast<ColumnKind>(pick), 0};
  return {ColumnKind::Channel, pick - kNamedKinds};
}

void Dump(const std::string& csv, const std::string& jsonl) {
  const char* folder = std::getenv("ORVA_FUZZ_ROWS");
  if (folder == nullptr || *folder == '\0') return;
  // Named by process as well, for several runs into one folder.
  static long long count = 0;
  const std::string stem =
      std::string(folder) + "/" + std::to_string(::getpid()) + "-" + std::to_string(++count);
  std::ofstream(stem + ".csv", std::ios::binary) << csv;
  std::ofstream(stem + ".jsonl", std::ios::binary) << jsonl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::uint8_t flags = input.Byte();
  std::vector<Column> columns;
  for (int n = input.Byte(); n > 0; --n) columns.push_back(ColumnFrom(input.Byte()));
  const bool custom = !columns.empty();
  const bool withLog = (flags & 4) != 0;
  if (!custom) columns = orva::DefaultColumns(withLog);
  const std::size_t logSize = input.Byte();
  const std::size_t reportSize = input.Byte() | (std::size_t{input.Byte()} << 8);
  const std::string_view log = input.Take(logSize);
  const std::string_view report = input.Take(reportSize);
  const std::string_view line = input.Rest();

  orva::TelemetryRecord record;
  orva::StoreReport(report, record);
  long long frame = (flags & 1) != 0 ? 1'000'000'007LL : 17;
  if ((flags & 2) != 0) frame = -frame;
  const orva::RowSource row{frame, log, 42, line, &record};

  std::string csv = orva::CsvHeader(columns);
  orva::AppendCsvRow(csv, columns, row);
  std::vector<orva::fuzz::CsvRecord> records;
  FUZZ_CHECK(orva::fuzz::ReadStrictCsv(csv, records));
  FUZZ_CHECK(records.size() == 2);
  FUZZ_CHECK(records[0].size() == columns.size());
  FUZZ_CHECK(records[1].size() == records[0].size());
  char number[24];
  const std::string_view frameText(number,
                                   std::to_chars(number, number + sizeof number, frame).ptr);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].kind == ColumnKind::Frame) FUZZ_CHECK(records[1][i] == frameText);
    if (columns[i].kind == ColumnKind::Channel && !record.written.test(columns[i].channel)) {
      FUZZ_CHECK(records[1][i].empty());
    }
  }

  std::string jsonl;
  if (custom) {
    orva::AppendJsonColumns(jsonl, columns, row);
  } else {
    orva::AppendJsonRow(jsonl, row, withLog);
  }
  FUZZ_CHECK(!jsonl.empty() && jsonl.back() == '\n');
  const std::string_view object = std::string_view(jsonl).substr(0, jsonl.size() - 1);
  FUZZ_CHECK(object.find('\n') == std::string_view::npos);
  FUZZ_CHECK(object.starts_with('{'));
  FUZZ_CHECK(orva::fuzz::IsJsonValue(object));

  Dump(csv, jsonl);
  return 0;
}

// Any station's telemetry over arbitrary bytes: the packet, report and
// definition readers, the per-station decoding, its rows and the station list,
// and the same lines through the one run (DecodeSession) with the station, or
// ORVA's built-in profile, choosing them.
//
// Input: log lines separated by LF; the first line's text is the station's call.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "decoder/aprs_telemetry.h"
#include "decoder/decode_run.h"
#include "decoder/telemetry_definitions.h"
#include "row_readers.h"
#include "station/station_list.h"
#include "station/station_rows.h"
#include "station/station_telemetry.h"

namespace {

// Every column a station's row can have, each once.
std::vector<orva::StationColumn> EveryColumn() {
  std::vector<orva::StationColumn> columns;
  std::string bad;
  orva::ParseStationColumns(
      "frame,log,line,time,station,sequence,A1,A2,A3,A4,A5,A6,A7,A8,A9,A10,A11,A12,A13,A14,A15,"
      "A16,A17,A18,A19,A20,B1,B2,B3,B4,B5,B6,B7,B8,notes,parm_line,unit_line,eqns_line,bits_line,"
      "report",
      columns, &bad);
  return columns;
}

// A row in every form it is written in: JSON objects whose keys are all
// apart, so that no reader keeps one channel in place of another, and a CSV
// header whose columns are all apart.
void CheckRowForms(const orva::StationRow& row) {
  static const std::vector<orva::StationColumn> every = EveryColumn();
  const orva::StationRowPlace place{1, "log"};
  std::string out;
  orva::AppendStationJsonRow(out, place, row, true);
  out.pop_back();  // the line end
  FUZZ_CHECK(orva::fuzz::IsJsonValueWithUniqueKeys(out));
  out.clear();
  orva::AppendStationJsonColumns(out, every, place, row);
  out.pop_back();
  FUZZ_CHECK(orva::fuzz::IsJsonValueWithUniqueKeys(out));

  std::vector<orva::fuzz::CsvRecord> header;
  FUZZ_CHECK(orva::fuzz::ReadStrictCsv(orva::StationCsvHeader(every, *row.channels), header));
  FUZZ_CHECK(header.size() == 1);
  const std::set<std::string> cells(header[0].begin(), header[0].end());
  FUZZ_CHECK(cells.size() == header[0].size());
}

class SilentObserver final : public orva::RunObserver {
 public:
  void SetSatelliteLabel(std::string_view) override {}
  void EchoLine(std::string_view) override {}
  void Message(std::string_view) override {}
  void ClearFrameList() override {}
  void AddFrame(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first = input.find('\n');
  const std::string call(input.substr(0, first));
  input = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);

  orva::StationList list;
  orva::StationTelemetry station(call, {}, false, [&](const orva::StationRow& row) {
    FUZZ_CHECK(row.sent != nullptr && row.channels != nullptr);
    FUZZ_CHECK(row.channelCount == orva::kAnalogChannels || row.channelCount == 20);
    if (row.channelCount == orva::kAnalogChannels) {
      for (int i = 0; i < orva::kAnalogChannels; ++i) {
        // A value only for a channel that was sent, not for an empty field,
        // and never one that is not finite.
        if (row.values[i]) {
          FUZZ_CHECK(i < row.sent->analogSent && row.sent->Has(i));
          FUZZ_CHECK(std::isfinite(*row.values[i]));
        }
      }
      // A bit only where one was sent.
      for (int b = 0; b < orva::kBitChannels; ++b) {
        FUZZ_CHECK(row.bitValues[b].has_value() == (b < row.sent->bitsSent));
      }
    }
    CheckRowForms(row);
  });
  // The run numbers the rows it is handed, in order, from 1.
  long long lastFrame = 0;
  orva::StationTelemetry chosen(call, {}, false, [&](const orva::StationRow& row) {
    FUZZ_CHECK(row.frame == lastFrame + 1);
    lastFrame = row.frame;
  });
  orva::RunSettings settings;
  settings.designator.clear();
  settings.writeRaw = false;
  settings.writeTlm = false;
  settings.chooser = &chosen;
  const auto state = std::make_unique<orva::DecoderState>();
  SilentObserver observer;
  orva::DecodeSession session("fuzz.txt", settings, *state, observer);
  long long number = 0;
  while (!input.empty()) {
    const std::size_t nl = input.find('\n');
    const std::string_view line = input.substr(0, nl);
    input = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
    list.Line(line);
    station.Line(++number, line);
    session.Line(line);

    orva::AprsTelemetry report;
    if (orva::ReadTelemetryReport(line, report)) {
      FUZZ_CHECK(report.analogSent >= 0 && report.analogSent <= orva::kAnalogChannels);
      FUZZ_CHECK(report.bitsSent >= 0 && report.bitsSent <= orva::kBitChannels);
      // A report keeps its values or says what it cut.
      FUZZ_CHECK(report.analogSent == orva::kAnalogChannels ||
                 report.notes.Has(orva::Note::ValuesShort));
      // The quick way of reading a value gives what the general one gives.
      std::size_t start =
          static_cast<std::size_t>(report.sequence.data() - line.data()) + report.sequence.size();
      if (start < line.size() && line[start] == ',') ++start;
      std::string_view rest = line.substr(start);
      for (int i = 0; i < report.analogSent && !rest.empty(); ++i) {
        std::string_view field = rest.substr(0, rest.find(','));
        if (report.Has(i)) {
          if (field.starts_with('+')) field.remove_prefix(1);
          double general = 0;
          const auto [end, error] =
              std::from_chars(field.data(), field.data() + field.size(), general);
          FUZZ_CHECK(end != field.data());
          if (error == std::errc()) FUZZ_CHECK(general == report.analog[i]);
          FUZZ_CHECK(std::isfinite(report.analog[i]));
        }
        const std::size_t comma = rest.find(',');
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
    }
    orva::DefinitionMessage message;
    if (orva::ReadDefinitionMessage(line, "N0CALL", message)) {
      FUZZ_CHECK(!message.addressee.empty() && message.addressee.size() <= 9);
      orva::StationDefinitions definitions;
      definitions.Apply(message);
    }
  }
  station.Finish();
  const orva::RunResult result = session.Finish();
  chosen.Finish();
  FUZZ_CHECK(result.reports == lastFrame);
  for (const orva::StationSummary* s : list.Stations()) FUZZ_CHECK(s->reports > 0);
  return 0;
}

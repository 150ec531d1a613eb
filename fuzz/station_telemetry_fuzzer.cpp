// Any station's telemetry over arbitrary bytes: the packet, report and
// definition readers, the per-station decoding and the station list, and the
// same lines through the one run (DecodeSession) with the station, or ORVA's
// built-in profile, choosing them.
//
// Input: log lines separated by LF; the first line's text is the station's call.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "check.h"
#include "decoder/aprs_telemetry.h"
#include "decoder/decode_run.h"
#include "decoder/telemetry_definitions.h"
#include "station/station_list.h"
#include "station/station_telemetry.h"

namespace {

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
        FUZZ_CHECK(!row.values[i] ||
                   (i < row.sent->analogSent && row.sent->Has(i) && std::isfinite(*row.values[i])));
        if (i < row.sent->analogSent && !row.sent->Has(i)) FUZZ_CHECK(!row.values[i]);
      }
    }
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
      FUZZ_CHECK(report.analogSent >= 1 && report.analogSent <= orva::kAnalogChannels);
      FUZZ_CHECK(report.bitsSent >= 0 && report.bitsSent <= orva::kBitChannels);
      // The quick way of reading a value gives what the general one gives.
      std::size_t start =
          static_cast<std::size_t>(report.sequence.data() - line.data()) + report.sequence.size();
      if (start < line.size() && line[start] == ',') ++start;
      std::string_view rest = line.substr(start);
      for (int i = 0; i < report.analogSent && !rest.empty(); ++i) {
        const std::string_view field = rest.substr(0, rest.find(','));
        if (report.Has(i)) {
          double general = 0;
          const auto [end, error] =
              std::from_chars(field.data(), field.data() + field.size(), general);
          FUZZ_CHECK(error == std::errc() && end == field.data() + field.size());
          FUZZ_CHECK(general == report.analog[i]);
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

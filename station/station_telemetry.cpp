#include "station_telemetry.h"

#include <cmath>

#include "channel_names.h"
#include "decoder/aprs_packet.h"
#include "decoder/record_store.h"
#include "decoder/report_parser.h"

namespace orva {
namespace {

constexpr std::array<DefinitionKind, kDefinitionKinds> kKinds = {
    DefinitionKind::Parm, DefinitionKind::Unit, DefinitionKind::Eqns, DefinitionKind::Bits};

const StationChannels& OrvaChannels() {
  static const StationChannels channels = [] {
    StationChannels c;
    for (const ChannelInfo& info : Channels()) {
      c.analogNames.push_back(TrimmedName(info));
      c.analogUnits.push_back(info.Unit);
    }
    for (int b = 1; b <= kBitChannels; ++b) c.bitNames.push_back("B" + std::to_string(b));
    c.bitLabels.assign(kBitChannels, std::string());
    return c;
  }();
  return channels;
}

}  // namespace

bool IsBuiltInOrva(std::string_view call) {
  return SameCall(call, "ORVA-1") || SameCall(call, "ORVA-2");
}

StationTelemetry::StationTelemetry(std::string call, StationProfile profile, bool strict,
                                   RowSink rows, DefinitionSink definitions)
    : call_(std::move(call)),
      profile_(std::move(profile)),
      strict_(strict),
      rows_(std::move(rows)),
      definitionSink_(std::move(definitions)) {
  bool anyProfile = false;
  for (const DefinitionKind kind : kKinds) anyProfile = anyProfile || profile_.Has(kind);
  orva_ = IsBuiltInOrva(call_) && !anyProfile;
  latest_.fill(-1);
}

void StationTelemetry::Line(long long number, std::string_view line, bool inRange) {
  AprsPacket packet;
  if (!ReadAprsPacket(line, packet)) return;
  if (orva_) {
    if (!inRange) return;
    if (!SameCall(packet.source, call_)) return;
    if (packet.transmitted && !keepTransmitted_) {
      ++transmittedLeftOut_;
      return;
    }
    const std::size_t p = FindReport(line);
    if (stationLine_) stationLine_(line, p > 0 ? line.substr(p - 1) : std::string_view());
    if (p > 0) OrvaLine(number, line, packet.source, line.substr(p - 1));
    return;
  }
  if (packet.info.starts_with(':')) {
    DefinitionMessage message;
    if (!ReadDefinitionMessage(packet.info, packet.source, message) ||
        !SameCall(message.addressee, call_)) {
      return;
    }
    if (stationLine_ && inRange) stationLine_(line, {});
    const int kind = static_cast<int>(message.kind);
    const bool used = !profile_.Has(message.kind) && !(strict_ && message.notes.HasDefect());
    if (strict_ && message.notes.HasDefect()) ++rejected_;
    if (definitionSink_) definitionSink_(number, message, used);
    if (!used) return;
    definitions_[kind].push_back({number, std::move(message)});
    latest_[kind] = static_cast<int>(definitions_[kind].size()) - 1;
    // Rows held for a first definition go out as soon as every kind is known.
    if (AllKindsKnown()) {
      while (!held_.empty()) {
        Held held = std::move(held_.front());
        held_.pop_front();
        AprsPacket again;
        ReadAprsPacket(held.line, again);
        Report(held.number, held.line, again.source, again.info, held.choice);
      }
    }
    return;
  }
  if (!inRange || !SameCall(packet.source, call_)) return;
  if (packet.transmitted && !keepTransmitted_) {
    ++transmittedLeftOut_;
    return;
  }
  AprsTelemetry probe;
  const bool telemetry = ReadAnyTelemetry(packet.info, probe);
  if (stationLine_) stationLine_(line, telemetry ? packet.info : std::string_view());
  if (!telemetry) return;
  if (!live_ && !AllKindsKnown()) {
    // Only the text is held: a report is read again when it goes out.
    held_.push_back({number, std::string(line), latest_});
    return;
  }
  Report(number, line, packet.source, packet.info, latest_);
}

bool StationTelemetry::AllKindsKnown() const {
  for (const DefinitionKind kind : kKinds) {
    const int k = static_cast<int>(kind);
    if (!profile_.Has(kind) && definitions_[k].empty()) return false;
  }
  return true;
}

StationTelemetry::Choice StationTelemetry::Resolve(const Choice& choice) const {
  Choice resolved = choice;
  for (int k = 0; k < kDefinitionKinds; ++k) {
    if (resolved[k] < 0 && !definitions_[k].empty()) resolved[k] = 0;
  }
  return resolved;
}

const StationDefinitions& StationTelemetry::DefinitionsFor(const Choice& choice) {
  if (cachedChoice_ && *cachedChoice_ == choice) return cached_;
  cached_ = StationDefinitions();
  for (const DefinitionKind kind : kKinds) {
    const int k = static_cast<int>(kind);
    if (profile_.Has(kind)) {
      cached_.Apply(*profile_.kinds[k]);
    } else if (choice[k] >= 0) {
      cached_.Apply(definitions_[k][choice[k]].message);
    }
  }
  channels_.analogNames.assign(cached_.names.begin(), cached_.names.begin() + kAnalogChannels);
  channels_.analogUnits.assign(cached_.units.begin(), cached_.units.begin() + kAnalogChannels);
  channels_.bitNames.assign(cached_.names.begin() + kAnalogChannels, cached_.names.end());
  channels_.bitLabels.assign(cached_.units.begin() + kAnalogChannels, cached_.units.end());
  channels_.title = cached_.title;
  MakeChannelNamesUnique(channels_);
  cachedChoice_ = choice;
  return cached_;
}

const StationChannels& StationTelemetry::channels() {
  if (orva_) return OrvaChannels();
  DefinitionsFor(Resolve(latest_));
  return channels_;
}

void StationTelemetry::Report(long long number, std::string_view line, std::string_view station,
                              std::string_view info, const Choice& choice) {
  if (!ReadAnyTelemetry(info, sent_)) return;
  if (strict_ && sent_.notes.HasDefect()) {
    ++rejected_;
    return;
  }
  Emit(number, line, station, info, sent_, Resolve(choice));
}

void StationTelemetry::Emit(long long number, std::string_view line, std::string_view station,
                            std::string_view info, const AprsTelemetry& sent,
                            const Choice& choice) {
  const StationDefinitions& defs = DefinitionsFor(choice);
  row_ = StationRow{};
  row_.lineNumber = number;
  row_.line = line;
  row_.station = station;
  row_.report = info;
  row_.sent = &sent;
  row_.channels = &channels_;
  row_.channelCount = kAnalogChannels;
  for (int i = 0; i < kAnalogChannels; ++i) {
    if (i >= sent.analogSent || !sent.Has(i)) continue;
    // A coefficient beyond a double, or a value it takes there, carries nothing.
    const double value = defs.Calibrate(i, sent.analog[i]);
    if (std::isfinite(value)) row_.values[i] = value;
  }
  // A bit not sent is absent, whatever its sense would make of a padding 0.
  for (int b = 0; b < sent.bitsSent; ++b) row_.bitValues[b] = defs.BitOn(b, sent.bits[b]);
  for (const DefinitionKind kind : kKinds) {
    const int k = static_cast<int>(kind);
    row_.definitionLines[k] = profile_.Has(kind) ? kProfileDefinition
                              : choice[k] >= 0   ? definitions_[k][choice[k]].lineNumber
                                                 : kDefaultDefinition;
  }
  row_.notes = sent.notes;
  ++reports_;
  rows_(row_);
}

void StationTelemetry::OrvaLine(long long number, std::string_view line, std::string_view station,
                                std::string_view report) {
  if (!ReadTelemetryReport(report, sent_)) {
    // The built-in decoding reads what the generic rules would refuse; the
    // sequence is still its three characters.
    sent_ = AprsTelemetry{};
    sent_.sequence = report.substr(2, 3);
  }
  TelemetryRecord record;
  StoreReport(report, record);
  row_ = StationRow{};
  row_.lineNumber = number;
  row_.line = line;
  row_.station = station;
  row_.report = report;
  row_.sent = &sent_;
  row_.channels = &OrvaChannels();
  row_.channelCount = kChannelCount;
  for (int i = 0; i < kChannelCount; ++i) {
    if (record.written[i]) row_.values[i] = record.Values[i];
  }
  // The status field is the report's seventh comma-separated field.
  std::size_t start = 0;
  for (int commas = 0; commas < 6 && start != std::string_view::npos; ++commas) {
    start = report.find(',', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start != std::string_view::npos) {
    const std::size_t end = report.find(',', start);
    row_.statusBits =
        report.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  }
  for (int b = 0; b < kBitChannels && b < static_cast<int>(row_.statusBits.size()); ++b) {
    const char c = row_.statusBits[b];
    if (c != '0' && c != '1') break;
    row_.bitValues[b] = c == '1';
  }
  row_.definitionLines.fill(kProfileDefinition);
  row_.notes = sent_.notes;
  if (strict_ && sent_.notes.HasDefect()) {
    ++rejected_;
    return;
  }
  ++reports_;
  rows_(row_);
}

void StationTelemetry::Finish() {
  while (!held_.empty()) {
    Held held = std::move(held_.front());
    held_.pop_front();
    AprsPacket packet;
    ReadAprsPacket(held.line, packet);
    Report(held.number, held.line, packet.source, packet.info, held.choice);
  }
}

}  // namespace orva

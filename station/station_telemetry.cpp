/*
 * Decodes one station's telemetry from log lines. Choose parses a line, takes in definition
 * messages addressed to the station (recording the first and latest of each kind), and stages a
 * report in pending_. Line or Take then passes the pending report to TakeRow. TakeRow emits the
 * row at once with the current latest_ choice, or holds it until every kind is known.
 * DefinitionsFor calibrates rows from the profile and the chosen messages, caching the result
 * while the choice stays the same. The built-in ORVA stations skip definitions: OrvaLine reads
 * their reports with the fixed channel table.
 */
#include "station_telemetry.h"

#include <cmath>

#include <fcntl.h>
#include <unistd.h>

#include "channel_names.h"
#include "decoder/aprs_packet.h"
#include "decoder/line_reader.h"
#include "decoder/record_store.h"
#include "decoder/report_parser.h"

namespace orva {
namespace {

// The four kinds, in the order DefinitionsFor applies them and rows record their definition lines.
constexpr std::array<DefinitionKind, kDefinitionKinds> kKinds = {
    DefinitionKind::Parm, DefinitionKind::Unit, DefinitionKind::Eqns, DefinitionKind::Bits};

const StationChannels& OrvaChannels() {
  // Built once on first use and shared by every built-in ORVA row. Names and units come from the
  // channel table, bits are named B1 upward, and bit labels are empty.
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
  // A profile with any kind turns the built-in decoding off, even for ORVA-1 and ORVA-2, so that
  // the generic rules apply the profile.
  orva_ = IsBuiltInOrva(call_) && !anyProfile;
}

bool StationTelemetry::Usable(const DefinitionMessage& message) const {
  return !profile_.Has(message.kind) && !(strict_ && message.notes.HasDefect());
}

void StationTelemetry::LearnFirst(long long number, std::string_view line) {
  // Only a message can be a definition: most lines are passed over unparsed.
  if (orva_ || line.find("::") == std::string_view::npos) return;
  AprsPacket packet;
  if (!ReadAprsPacket(line, packet) || !packet.info.starts_with(':')) return;
  DefinitionMessage message;
  if (!ReadDefinitionMessage(packet.info, packet.source, message) ||
      !SameCall(message.addressee, call_) || !Usable(message)) {
    return;
  }
  DefinitionRef& first = first_[static_cast<int>(message.kind)];
  // Only the earliest usable message of each kind is kept, and no definition sink is called for
  // it.
  if (!first) first = std::make_shared<const Definition>(Definition{number, std::move(message)});
}

void StationTelemetry::ReleaseHeld() {
  while (!held_.empty()) {
    // Held rows replay in log order. Each is parsed again from its stored text because views into
    // the original line no longer hold. Its choice is latest_ as it stood when held.
    Held held = std::move(held_.front());
    held_.pop_front();
    AprsPacket again;
    ReadAprsPacket(held.line, again);
    Report(held.number, held.frame, held.line, again.source, again.info, held.choice);
  }
}

void StationTelemetry::Line(long long number, std::string_view line, bool inRange) {
  std::string_view report;
  if (!Choose(number, line, inRange, report)) return;
  if (stationLine_) stationLine_(line, report);
  // Line numbers its own rows from 1. The counter advances only when TakeRow emitted or held a
  // row, so lines without a valid report take no number.
  if (TakeRow(true, lineFrames_ + 1)) ++lineFrames_;
}

bool StationTelemetry::Take(long long, std::string_view, long long frame, bool shown) {
  return TakeRow(shown, frame);
}

void StationTelemetry::Skipped(const std::string& path, long long lines) {
  ReadDefinitions(path, lines, true);
}

bool StationTelemetry::ReadDefinitions(const std::string& path, long long lines, bool all) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  // quiet_ keeps Choose from passing these lines' definitions to the definition sink.
  quiet_ = true;
  LineReader reader(fd);
  std::string_view line;
  std::string_view report;
  long long n = 0;
  bool inLongLine = false;
  while (n < lines && reader.Next(line)) {
    // A long line's pieces are no definition: a definition is a short message.
    const bool piece = inLongLine || reader.lineContinues();
    inLongLine = reader.lineContinues();
    if (!inLongLine) ++n;
    if (piece) continue;
    if (all) {
      // inRange false lets no report be staged, so only definitions are taken in.
      Choose(n, line, false, report);
    } else {
      LearnFirst(n, line);
    }
  }
  quiet_ = false;
  const bool read = reader.error() == 0;
  ::close(fd);
  return read;
}

bool StationTelemetry::Choose(long long number, std::string_view line, bool inRange,
                              std::string_view& report) {
  // Each call drops the previous staged report, so a Take belongs to the Choose just before it.
  pending_.reset();
  report = {};
  AprsPacket packet;
  if (!ReadAprsPacket(line, packet)) return false;
  if (orva_) {
    // For built-in ORVA, only the station's own lines in range count. Definition messages
    // addressed to it are not its lines.
    if (!inRange || !SameCall(packet.source, call_)) return false;
    if (packet.transmitted && !keepTransmitted_) {
      ++transmittedLeftOut_;
      return false;
    }
    const std::size_t p = FindReport(line);
    // p is one past the report's start, with 0 meaning none. Such a line is still the station's,
    // but yields no row.
    if (p > 0) {
      report = line.substr(p - 1);
      pending_ = Pending{number, line, packet.source, report};
    }
    return true;
  }
  if (packet.info.starts_with(':')) {
    DefinitionMessage message;
    if (!ReadDefinitionMessage(packet.info, packet.source, message) ||
        !SameCall(message.addressee, call_)) {
      return false;
    }
    const int kind = static_cast<int>(message.kind);
    const bool used = Usable(message);
    // A rejected definition is counted even when it lies out of range or is read quietly.
    if (strict_ && message.notes.HasDefect()) ++rejected_;
    if (definitionSink_ && !quiet_) definitionSink_(number, message, used);
    if (used) {
      // The first of a kind learnt beforehand is this very line again.
      if (first_[kind] && first_[kind]->lineNumber == number) {
        // Reusing the same shared object keeps its pointer unchanged, so DefinitionsFor's cache
        // still matches rows that already chose it.
        latest_[kind] = first_[kind];
      } else {
        latest_[kind] = std::make_shared<const Definition>(Definition{number, std::move(message)});
        if (!first_[kind]) first_[kind] = latest_[kind];
      }
      // Rows held for a first definition go out as soon as every kind is known.
      if (AllKindsKnown()) ReleaseHeld();
    }
    // Out of the range a definition still counts, but is no line of the run.
    return inRange;
  }
  if (!inRange || !SameCall(packet.source, call_)) return false;
  if (packet.transmitted && !keepTransmitted_) {
    ++transmittedLeftOut_;
    return false;
  }
  // The probe only tests whether the field is telemetry; Report reads it again into sent_.
  AprsTelemetry probe;
  if (ReadAnyTelemetry(packet.info, probe)) {
    report = packet.info;
    pending_ = Pending{number, line, packet.source, packet.info};
  }
  return true;
}

bool StationTelemetry::TakeRow(bool shown, long long frame) {
  if (!pending_) return false;
  const Pending p = *pending_;
  pending_.reset();
  if (orva_) return OrvaLine(p.number, frame, p.line, p.station, p.info, shown);
  // Live runs, and runs whose first definitions are known, emit every row at once.
  if (!live_ && !AllKindsKnown()) {
    if (held_.size() < kHeldLimit) {
      // Only the text is held: a report is read again when it goes out.
      held_.push_back({p.number, frame, std::string(p.line), latest_});
      return true;
    }
    // No more rows can wait: they go out with what is known, in log order.
    releasedEarly_ += static_cast<long long>(held_.size()) + 1;
    ReleaseHeld();
  }
  return Report(p.number, frame, p.line, p.station, p.info, latest_, shown);
}

bool StationTelemetry::AllKindsKnown() const {
  // FirstsKnown makes every kind count as known, even one the log never defines.
  if (firstsKnown_) return true;
  for (const DefinitionKind kind : kKinds) {
    const int k = static_cast<int>(kind);
    if (!profile_.Has(kind) && !first_[k]) return false;
  }
  return true;
}

StationTelemetry::Choice StationTelemetry::Resolve(const Choice& choice) const {
  Choice resolved = choice;
  for (int k = 0; k < kDefinitionKinds; ++k) {
    // A kind with nothing received before the row takes its first definition, which may come later
    // in the log. A kind still null leaves the defaults.
    if (!resolved[k]) resolved[k] = first_[k];
  }
  return resolved;
}

const StationDefinitions& StationTelemetry::DefinitionsFor(const Choice& choice) {
  // The cache key is the raw pointers. A definition is never changed once shared, so the same
  // pointers mean the same definitions.
  std::array<const Definition*, kDefinitionKinds> chosen{};
  for (int k = 0; k < kDefinitionKinds; ++k) chosen[k] = choice[k].get();
  if (cachedChoice_ && *cachedChoice_ == chosen) return cached_;
  cached_ = StationDefinitions();
  for (const DefinitionKind kind : kKinds) {
    const int k = static_cast<int>(kind);
    if (profile_.Has(kind)) {
      cached_.Apply(*profile_.kinds[k]);
    } else if (choice[k]) {
      cached_.Apply(choice[k]->message);
    }
  }
  // names and units hold the analog channels first, then the bits, so they are split at
  // kAnalogChannels.
  channels_.analogNames.assign(cached_.names.begin(), cached_.names.begin() + kAnalogChannels);
  channels_.analogUnits.assign(cached_.units.begin(), cached_.units.begin() + kAnalogChannels);
  channels_.bitNames.assign(cached_.names.begin() + kAnalogChannels, cached_.names.end());
  channels_.bitLabels.assign(cached_.units.begin() + kAnalogChannels, cached_.units.end());
  channels_.title = cached_.title;
  MakeChannelNamesUnique(channels_);
  cachedChoice_ = chosen;
  return cached_;
}

const StationChannels& StationTelemetry::channels() {
  if (orva_) return OrvaChannels();
  // This rebuilds the cache for latest_, so channels_ shows the latest definitions until the next
  // row chooses others.
  DefinitionsFor(Resolve(latest_));
  return channels_;
}

bool StationTelemetry::Report(long long number, long long frame, std::string_view line,
                              std::string_view station, std::string_view info, const Choice& choice,
                              bool shown) {
  // sent_ is overwritten by each report, and row_.sent points to it, so a row holds only until the
  // next one.
  if (!ReadAnyTelemetry(info, sent_)) return false;
  if (strict_ && sent_.notes.HasDefect()) {
    // Only shown rows count as rejected, so rows re-read from a resumed archive are not counted
    // twice.
    if (shown) ++rejected_;
    return false;
  }
  if (shown) Emit(number, frame, line, station, info, sent_, Resolve(choice));
  return true;
}

void StationTelemetry::Emit(long long number, long long frame, std::string_view line,
                            std::string_view station, std::string_view info,
                            const AprsTelemetry& sent, const Choice& choice) {
  const StationDefinitions& defs = DefinitionsFor(choice);
  row_ = StationRow{};
  row_.frame = frame;
  row_.lineNumber = number;
  row_.line = line;
  row_.station = station;
  row_.report = info;
  row_.sent = &sent;
  row_.channels = &channels_;
  row_.channelCount = kAnalogChannels;
  for (int i = 0; i < kAnalogChannels; ++i) {
    // Channels beyond analogSent, or not present in the report, stay absent.
    if (i >= sent.analogSent || !sent.Has(i)) continue;
    // A coefficient beyond a double, or a value it takes there, carries nothing.
    const double value = defs.Calibrate(i, sent.analog[i]);
    if (std::isfinite(value)) row_.values[i] = value;
  }
  // A bit not sent is absent, whatever its sense would make of a padding 0.
  for (int b = 0; b < sent.bitsSent; ++b) row_.bitValues[b] = defs.BitOn(b, sent.bits[b]);
  for (const DefinitionKind kind : kKinds) {
    const int k = static_cast<int>(kind);
    // Each kind records -1 when the profile supplied it, the line of the chosen definition
    // otherwise, or 0 when only the defaults applied.
    row_.definitionLines[k] = profile_.Has(kind) ? kProfileDefinition
                              : choice[k]        ? choice[k]->lineNumber
                                                 : kDefaultDefinition;
  }
  row_.notes = sent.notes;
  ++reports_;
  rows_(row_);
}

bool StationTelemetry::OrvaLine(long long number, long long frame, std::string_view line,
                                std::string_view station, std::string_view report, bool shown) {
  if (!ReadTelemetryReport(report, sent_)) {
    // The built-in decoding reads what the generic rules would refuse; the
    // sequence is still its three characters.
    sent_ = AprsTelemetry{};
    sent_.sequence = report.substr(2, 3);
  }
  TelemetryRecord record;
  StoreReport(report, record);
  row_ = StationRow{};
  row_.frame = frame;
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
  // Moves start past the sixth comma. For "T#001,1,2,3,4,5,01101" it points at "01101". With fewer
  // commas, start becomes npos and no status is set.
  for (int commas = 0; commas < 6 && start != std::string_view::npos; ++commas) {
    start = report.find(',', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start != std::string_view::npos) {
    const std::size_t end = report.find(',', start);
    row_.statusBits =
        report.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  }
  // Bits are read left to right up to the first character that is not 0 or 1. Any bits after it
  // stay absent.
  for (int b = 0; b < kBitChannels && b < static_cast<int>(row_.statusBits.size()); ++b) {
    const char c = row_.statusBits[b];
    if (c != '0' && c != '1') break;
    row_.bitValues[b] = c == '1';
  }
  row_.definitionLines.fill(kProfileDefinition);
  row_.notes = sent_.notes;
  // The row is built before the strict check, but a rejected row is never passed to rows_.
  if (strict_ && sent_.notes.HasDefect()) {
    if (shown) ++rejected_;
    return false;
  }
  if (!shown) return true;
  ++reports_;
  rows_(row_);
  return true;
}

void StationTelemetry::Finish() {
  // Held rows go out with the latest definitions received before them, and Resolve fills any
  // still-missing kind with its first definition.
  ReleaseHeld();
}

}  // namespace orva

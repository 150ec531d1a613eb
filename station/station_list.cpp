/*
 * Keeps one summary per station of an APRS log fed line by line. Definition messages are credited
 * to their addressee and telemetry reports to their source, both found or added through Find,
 * which keys stations_ by the upper-cased call. Past kStationLimit, the oldest station still known
 * only as an addressee gives its slot to a new reporting one. reportOrder_ fixes the order in
 * which Stations returns those that reported.
 */
#include "station_list.h"

#include <algorithm>

#include "decoder/aprs_packet.h"
#include "decoder/aprs_telemetry.h"

namespace orva {

namespace {

// The view is call itself when it holds no ASCII lower-case letter; otherwise it points into
// buffer and lasts until buffer changes, so "ab1c" gives "AB1C" held in buffer.
std::string_view UpperKey(std::string_view call, std::string& buffer) {
  if (std::none_of(call.begin(), call.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return call;
  }
  buffer.assign(call);
  for (char& c : buffer) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return buffer;
}

}  // namespace

StationSummary* StationList::Find(std::string_view call, bool reporting) {
  if (!IsStationCall(call)) return nullptr;
  const std::string_view key = UpperKey(call, key_);
  const auto it = index_.find(key);
  if (it != index_.end()) return &stations_[it->second];
  std::size_t slot = stations_.size();
  if (stations_.size() >= kStationLimit) {
    if (!reporting) return nullptr;
    // A station only addressed so far gives way to one that reports.
    while (!addressedOnly_.empty() && stations_[addressedOnly_.front()].reports > 0) {
      // A queued station that has reported since is dropped here, so a station with a report is
      // never evicted.
      addressedOnly_.pop_front();
    }
    if (addressedOnly_.empty()) return nullptr;
    slot = addressedOnly_.front();
    addressedOnly_.pop_front();
    // A buffer of its own keeps key_, which may hold the new key, intact.
    std::string evicted;
    index_.erase(std::string(UpperKey(stations_[slot].call, evicted)));
    stations_[slot] = {};
  } else {
    stations_.emplace_back();
  }
  std::string upper(UpperKey(call, key_));
  index_.emplace(upper, slot);
  // Only stations added by a definition are queued, and only queued ones can be evicted later.
  if (!reporting) addressedOnly_.push_back(slot);
  // A station met first as a message's addressee is named as calls are
  // written, in capitals, until its first report shows how it writes itself.
  stations_[slot].call = std::move(upper);
  return &stations_[slot];
}

void StationList::Line(std::string_view line) {
  AprsPacket packet;
  // What the receiving station transmitted it also received: counted once.
  if (!ReadAprsPacket(line, packet) || packet.info.empty() || packet.transmitted) return;
  const char type = packet.info[0];
  if (type == ':') {
    DefinitionMessage message;
    if (!ReadDefinitionMessage(packet.info, packet.source, message)) return;
    // Once the list is full a new addressee is refused, and its definition goes uncounted.
    StationSummary* found = Find(message.addressee, false);
    if (found == nullptr) return;
    StationSummary& station = *found;
    ++station.definitions[static_cast<int>(message.kind)];
    // With a limit of 10, ten distinct senders are named, the eleventh adds "…", and later ones
    // are ignored because the size then exceeds the limit.
    if (station.definedBy.size() <= kDefinedByLimit &&
        std::none_of(station.definedBy.begin(), station.definedBy.end(),
                     [&](const std::string& s) { return SameCall(s, packet.source); })) {
      // Past the limit one "…" says that more stations sent definitions.
      station.definedBy.emplace_back(station.definedBy.size() < kDefinedByLimit
                                         ? std::string(packet.source)
                                         : std::string("\u2026"));
    }
    // A BITS message without a title clears the previous one.
    if (message.kind == DefinitionKind::Bits) station.title = message.title.value_or("");
    return;
  }
  // Only 'T' and the listed APRS data types are tried as telemetry.
  if (type != 'T' && std::string_view("!=/@'`").find(type) == std::string_view::npos) return;
  AprsTelemetry report;
  if (!ReadAnyTelemetry(packet.info, report)) return;
  StationSummary* found = Find(packet.source, true);
  if (found == nullptr) {
    ++reportsLeftOut_;
    return;
  }
  StationSummary& station = *found;
  // The slot goes into reportOrder_ by index, which stays valid when stations_ grows.
  if (station.reports++ == 0) {
    station.call.assign(packet.source);
    reportOrder_.push_back(static_cast<std::size_t>(&station - stations_.data()));
    station.firstTime = std::string(packet.time);
  }
  station.lastTime.assign(packet.time);
}

// Pointers into stations_, which a later Line that adds a station may reallocate.
std::vector<const StationSummary*> StationList::Stations() const {
  std::vector<const StationSummary*> list;
  list.reserve(reportOrder_.size());
  for (const std::size_t i : reportOrder_) list.push_back(&stations_[i]);
  return list;
}

}  // namespace orva

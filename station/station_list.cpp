#include "station_list.h"

#include <algorithm>

#include "decoder/aprs_packet.h"
#include "decoder/aprs_telemetry.h"

namespace orva {

StationSummary& StationList::Find(std::string_view call) {
  std::string_view key = call;
  if (std::any_of(call.begin(), call.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    key_.assign(call);
    for (char& c : key_) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    key = key_;
  }
  const auto it = index_.find(key);
  if (it != index_.end()) return stations_[it->second];
  index_.emplace(std::string(key), stations_.size());
  stations_.push_back({});
  // A station met first as a message's addressee is named as calls are
  // written, in capitals, until its first report shows how it writes itself.
  stations_.back().call = std::string(key);
  return stations_.back();
}

void StationList::Line(std::string_view line) {
  AprsPacket packet;
  // What the receiving station transmitted it also received: counted once.
  if (!ReadAprsPacket(line, packet) || packet.info.empty() || packet.transmitted) return;
  const char type = packet.info[0];
  if (type == ':') {
    DefinitionMessage message;
    if (!ReadDefinitionMessage(packet.info, packet.source, message)) return;
    StationSummary& station = Find(message.addressee);
    ++station.definitions[static_cast<int>(message.kind)];
    if (std::none_of(station.definedBy.begin(), station.definedBy.end(),
                     [&](const std::string& s) { return SameCall(s, packet.source); })) {
      station.definedBy.emplace_back(packet.source);
    }
    if (message.kind == DefinitionKind::Bits) station.title = message.title.value_or("");
    return;
  }
  if (type != 'T' && std::string_view("!=/@'`").find(type) == std::string_view::npos) return;
  AprsTelemetry report;
  if (!ReadAnyTelemetry(packet.info, report)) return;
  StationSummary& station = Find(packet.source);
  if (station.reports++ == 0) {
    station.call.assign(packet.source);
    reportOrder_.push_back(static_cast<std::size_t>(&station - stations_.data()));
    station.firstTime = std::string(packet.time);
  }
  station.lastTime.assign(packet.time);
}

std::vector<const StationSummary*> StationList::Stations() const {
  std::vector<const StationSummary*> list;
  list.reserve(reportOrder_.size());
  for (const std::size_t i : reportOrder_) list.push_back(&stations_[i]);
  return list;
}

}  // namespace orva

#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decoder/telemetry_definitions.h"

namespace orva {

// One station that sent telemetry, as far as the log tells.
struct StationSummary {
  std::string call;  // as first written
  long long reports = 0;
  std::array<long long, kDefinitionKinds> definitions{};  // PARM, UNIT, EQNS, BITS received
  std::vector<std::string> definedBy;  // the senders of those definitions, in the order met
  std::string firstTime;               // the timestamps of the first and the last report's lines
  std::string lastTime;
  std::string title;  // the latest BITS message's project title
};

// Every station in a log that sent telemetry reports, fed line by line:
// orva-decode --stations and the window's list of designators.
class StationList {
 public:
  void Line(std::string_view line);
  // The stations with at least one report, in the order their first report
  // came.
  std::vector<const StationSummary*> Stations() const;

 private:
  StationSummary& Find(std::string_view call);

  std::unordered_map<std::string, std::size_t> index_;  // upper-case call → stations_
  std::vector<StationSummary> stations_;
  std::vector<std::size_t> reportOrder_;
  std::string key_;
};

}  // namespace orva

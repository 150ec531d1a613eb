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
  std::string call;  // as its first report writes it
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

  // Looked up by the call as written when it is upper case already, as calls
  // almost always are: no copy of it is made then.
  struct CallHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
      std::size_t h = 14695981039346656037ull;
      for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
      return h;
    }
  };
  std::unordered_map<std::string, std::size_t, CallHash, std::equal_to<>>
      index_;  // upper-case call → stations_
  std::vector<StationSummary> stations_;
  std::vector<std::size_t> reportOrder_;
  std::string key_;
};

}  // namespace orva

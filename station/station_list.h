#pragma once

#include <array>
#include <deque>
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
  // The most stations the list holds: a log of a million made-up callsigns
  // costs no more than this many. Stations only addressed by definitions
  // give way to one that sends reports.
  static constexpr std::size_t kStationLimit = 10000;
  // The senders of definitions named for one station, at most; "…" follows.
  static constexpr std::size_t kDefinedByLimit = 10;

  void Line(std::string_view line);
  // The stations with at least one report, in the order their first report
  // came.
  std::vector<const StationSummary*> Stations() const;
  // Reports of stations the full list had no room for.
  long long reportsLeftOut() const { return reportsLeftOut_; }

 private:
  // Null when the list is full (and, for one that reports, no station without
  // reports can give way).
  StationSummary* Find(std::string_view call, bool reporting);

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
  std::deque<std::size_t> addressedOnly_;  // stations met in a definition first, oldest first
  long long reportsLeftOut_ = 0;
  std::string key_;
};

}  // namespace orva

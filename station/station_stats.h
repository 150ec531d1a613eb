#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decoder/log_time.h"
#include "log_stats.h"
#include "sequence_rule.h"
#include "station_telemetry.h"

namespace orva {

// What a station's reports came to: the continuity of its sequence numbers,
// by the rule of ORVA's --stats (SequenceTracker; "T#" numbers wrap after 999,
// base-91 ones after 8280), and each channel's count, minimum, mean and
// maximum (orva-decode --station --stats).
class StationStats {
 public:
  explicit StationStats(long long passGapSeconds = kDefaultPassGap, LogZone zone = {})
      : sequence_(passGapSeconds), zone_(std::move(zone)) {}
  void Add(const StationRow& row);
  // rejected: lines --strict left out.
  std::string Text(std::string_view call, long long rejected, std::string_view log = {}) const;
  std::string Json(std::string_view call, long long rejected, std::string_view log = {}) const;

  // Every pass added up.
  PassSummary sequence() const { return sequence_.Whole(); }
  long long passes() const { return static_cast<long long>(sequence_.passes().size()); }
  // "T#" sequences of digits beyond 999 ("sequence-long"): no place on the counter.
  long long outOfRange() const { return outOfRange_; }

 private:
  struct Channel {
    std::string name;
    std::string unit;
    ChannelSums sums;
  };

  long long reports_ = 0;
  long long base91_ = 0;
  long long outOfRange_ = 0;
  std::string firstTime_;
  std::string lastTime_;
  std::string title_;
  SequenceTracker sequence_;
  LogZone zone_;
  std::vector<Channel> channels_;
};

}  // namespace orva

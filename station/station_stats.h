#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "station_telemetry.h"

namespace orva {

// What a station's reports came to: the continuity of its sequence numbers and
// each channel's count, minimum, mean and maximum (orva-decode --station --stats).
class StationStats {
 public:
  void Add(const StationRow& row);
  // rejected: lines --strict left out.
  std::string Text(std::string_view call, long long rejected, std::string_view log = {}) const;
  std::string Json(std::string_view call, long long rejected, std::string_view log = {}) const;

  // Each number against the one before it, counting modulo its wrap (1000 for
  // three digits, 10^n for n digits, 8281 for base-91): one more is in order;
  // the same is a duplicate; down to 0 or 1 from anything but the last two
  // numbers is a reset; 2 to 500 ahead is a gap; anything else a back step.
  struct Sequence {
    long long inOrder = 0;
    long long missing = 0;
    std::vector<std::pair<long long, long long>> missingRanges;  // the first 20
    long long missingRangeCount = 0;
    long long duplicates = 0;
    long long wraps = 0;
    long long resets = 0;
    long long backSteps = 0;
    long long notNumeric = 0;  // "MIC", letters
  };
  const Sequence& sequence() const { return sequence_; }

 private:
  struct Channel {
    std::string name;
    std::string unit;
    long long count = 0;
    long long nonFinite = 0;
    double min = 0;
    double max = 0;
    double runningMean = 0;
  };

  void AddSequence(long long n, long long wrap);
  void KeepRange(long long first, long long last);

  long long reports_ = 0;
  long long base91_ = 0;
  std::string firstTime_;
  std::string lastTime_;
  std::string title_;
  Sequence sequence_;
  long long previous_ = -1;
  long long previousWrap_ = 0;
  std::vector<Channel> channels_;
};

}  // namespace orva

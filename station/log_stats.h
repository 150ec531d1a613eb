#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "decoder/decode_run.h"
#include "decoder/record_store.h"

namespace orva {

// What a log holds: frames by type, the continuity of the sequence field and
// each channel's count, minimum, mean and maximum.
class LogStats {
 public:
  void Add(const TelemetryRecord& record);
  // A log's name, when given, heads the summary (several logs in one call).
  std::string Text(const RunResult& run, std::string_view log = {}) const;
  std::string Json(const RunResult& run, std::string_view log = {}) const;

  // The first entries met, and how many there were in all.
  template <typename T>
  struct List {
    std::vector<T> kept;
    long long total = 0;
  };

  // Each number against the one before it: one more is in order (999 then 000
  // a wrap); the same is a duplicate; down to 000 or 001 from anything but 998
  // or 999 is a reset; 2 to 500 ahead is a gap (a wrap too when it passes
  // 999); anything else is a back step.
  struct Sequence {
    long long inOrder = 0;
    long long missing = 0;
    List<std::pair<int, int>> missingRanges;  // inclusive, in the order met
    long long duplicates = 0;
    List<int> duplicateNumbers;
    long long wraps = 0;
    long long resets = 0;
    long long backSteps = 0;
    long long nonNumeric = 0;  // sequence fields that are not three digits
  };
  const Sequence& sequence() const { return sequence_; }

  struct ChannelSums {
    long long count = 0;      // finite values, those min, mean and max are over
    long long nonFinite = 0;  // infinities and NaN
    double min = 0;
    double max = 0;
    double sum = 0;
    double runningMean = 0;  // for sums beyond the range of a double
  };

 private:
  using Channel = ChannelSums;

  void AddSequence(std::string_view field);

  std::array<long long, 5> byType_{};  // "00", "01", "10", "11", anything else
  std::array<Channel, kChannelCount> channels_{};
  Sequence sequence_;
  int previous_ = -1;
};

}  // namespace orva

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
  std::string Text(const RunResult& run) const;
  std::string Json(const RunResult& run) const;

  struct Sequence {
    long long inOrder = 0;
    long long missing = 0;
    std::vector<std::pair<int, int>> missingRanges;  // inclusive, in the order met
    long long duplicates = 0;
    std::vector<int> duplicateNumbers;
    long long wraps = 0;       // 999 followed by 000
    long long backSteps = 0;   // a jump backwards: a reset or reordering
    long long nonNumeric = 0;  // sequence fields that are not three digits
  };
  const Sequence& sequence() const { return sequence_; }

 private:
  struct Channel {
    long long count = 0;
    double min = 0;
    double max = 0;
    double sum = 0;
  };

  void AddSequence(std::string_view field);

  std::array<long long, 5> byType_{};  // "00", "01", "10", "11", anything else
  std::array<Channel, kChannelCount> channels_{};
  Sequence sequence_;
  int previous_ = -1;
};

}  // namespace orva

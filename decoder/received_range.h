#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "log_time.h"

namespace orva {

// --since and --until for a reader that sees every line of a log: whether a
// line was received in the range. A line is received at the time it starts
// with; one without a time goes with the latest time before it, and before
// the first time it is outside any limited range.
class ReceivedRange {
 public:
  ReceivedRange() = default;
  ReceivedRange(std::optional<UtcTime> since, std::optional<UtcTime> until, LogZone zone)
      : since_(since), until_(until), zone_(std::move(zone)) {}

  bool limited() const { return since_ || until_; }
  // Every line must pass through here, in log order, for the times to carry
  // over to the lines without one.
  bool Line(std::string_view line);
  long long outside() const { return outside_; }

 private:
  std::optional<UtcTime> since_;
  std::optional<UtcTime> until_;
  LogZone zone_;
  std::optional<UtcTime> lastTime_;
  long long outside_ = 0;
};

}  // namespace orva

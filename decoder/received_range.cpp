#include "received_range.h"

#include "line_fields.h"

namespace orva {

namespace {
// An editor's byte-order mark is no part of the line's timestamp.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

bool ReceivedRange::Line(std::string_view line) {
  if (!limited()) return true;
  if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  if (const std::string_view time = LineTime(line); !time.empty()) {
    if (std::optional<UtcTime> utc = LogTimeToUtc(time, zone_)) lastTime_ = utc;
  }
  const bool in =
      lastTime_ && (!since_ || *since_ <= *lastTime_) && (!until_ || *lastTime_ < *until_);
  if (!in) ++outside_;
  return in;
}

}  // namespace orva

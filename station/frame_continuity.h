#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/log_time.h"
#include "sequence_rule.h"

namespace orva {

// What a listed frame tells of its reception: who sent the line, the
// report's three-character sequence field and when the line was received.
struct FrameStamp {
  std::string source;
  std::string sequence;
  std::optional<UtcTime> time;
};

// The stamp of a report and the line it stands in; a time written without a
// zone is in `zone`.
FrameStamp StampOf(std::string_view line, std::string_view report, const LogZone& zone = {});

// Which stretch of unbroken reception each frame belongs to, counted from 0 in
// list order: the number goes up at every frame before which frames were lost.
// Frames were lost where the sequence numbers of the spacecraft's own reports
// left numbers out that no later report filled, where the counter started
// again, and after a silence longer than the pass gap: the continuity rule of
// --stats, sender by sender. A frame relayed or quoted by another station says
// nothing about what the spacecraft sent and never starts a stretch; a line
// without a packet header is taken as the spacecraft's own.
std::vector<int> ReceptionSegments(const std::vector<FrameStamp>& frames,
                                   std::string_view designator,
                                   long long passGapSeconds = kDefaultPassGap);

}  // namespace orva

#include "frame_continuity.h"

#include <algorithm>
#include <utility>

#include "decoder/line_fields.h"
#include "log_stats.h"

namespace orva {
namespace {

// A gap a frame opened: whether it is still open once every report is in
// decides whether frames were lost before that frame (a late report may fill
// it: 100 101 103 102 loses nothing).
struct OpenedGap {
  std::size_t tracker = 0;
  std::size_t pass = 0;
  SequenceGap gap;
};

bool StillOpen(const OpenedGap& opened, const PassSummary& pass) {
  // A gap that later reports filled in part lives on as the numbers still
  // missing inside it, under its own number.
  return std::any_of(pass.gaps.begin(), pass.gaps.end(), [&](const SequenceGap& g) {
    return g.opened == opened.gap.opened && g.count > 0;
  });
}

}  // namespace

FrameStamp StampOf(std::string_view line, std::string_view report, const LogZone& zone) {
  FrameStamp stamp;
  stamp.source = std::string(LineSource(line));
  stamp.sequence = std::string(report.substr(std::min<std::size_t>(2, report.size()), 3));
  stamp.time = LogTimeToUtc(LineTime(line), zone);
  return stamp;
}

std::vector<int> ReceptionSegments(const std::vector<FrameStamp>& frames,
                                   std::string_view designator, long long passGapSeconds) {
  StatsSettings settings;
  settings.designator = std::string(designator);
  settings.passGapSeconds = passGapSeconds;
  const LogStats owner(settings);

  std::vector<std::pair<std::string, SequenceTracker>> trackers;
  std::vector<bool> breaks(frames.size(), false);
  std::vector<std::pair<std::size_t, OpenedGap>> opened;

  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameStamp& frame = frames[i];
    if (!frame.source.empty() && !owner.Counts(frame.source)) continue;
    auto found = std::find_if(trackers.begin(), trackers.end(),
                              [&](const auto& t) { return t.first == frame.source; });
    if (found == trackers.end()) {
      trackers.emplace_back(frame.source, SequenceTracker(passGapSeconds));
      found = trackers.end() - 1;
    }
    SequenceTracker& tracker = found->second;
    const long long passesBefore = tracker.passCount();
    const long long missingBefore = passesBefore > 0 ? tracker.passes().back().missing : 0;
    const long long resetsBefore = passesBefore > 0 ? tracker.passes().back().resets : 0;
    tracker.Add(frame.sequence, frame.time);

    const PassSummary& pass = tracker.passes().back();
    if (tracker.passCount() != passesBefore) {
      // A pass after a silence: nothing is known of what was sent in it.
      breaks[i] = passesBefore > 0;
    } else if (pass.resets > resetsBefore) {
      breaks[i] = true;
    } else if (pass.missing > missingBefore && !pass.gaps.empty()) {
      opened.emplace_back(i, OpenedGap{static_cast<std::size_t>(found - trackers.begin()),
                                       tracker.passes().size() - 1, pass.gaps.back()});
    }
  }
  for (const auto& [frame, gap] : opened) {
    if (StillOpen(gap, trackers[gap.tracker].second.passes()[gap.pass])) breaks[frame] = true;
  }

  std::vector<int> segments(frames.size(), 0);
  int segment = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (breaks[i] && i > 0) ++segment;
    segments[i] = segment;
  }
  return segments;
}

}  // namespace orva

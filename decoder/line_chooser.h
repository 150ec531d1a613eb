#pragma once

#include <string>
#include <string_view>

namespace orva {

// Chooses a run's lines by rules of its own instead of the designator (any
// station's telemetry). The run reads, ranges, archives and resumes the lines
// it chooses as it does ORVA's: the same reading, the same side files, the
// same follower and its record.
class LineChooser {
 public:
  virtual ~LineChooser() = default;
  // Every line (a byte-order mark skipped), with its number in the file it is
  // read from and whether it was received in the time range. True when the
  // run takes it; `report` is then what of it the TLM file gets, "" for
  // nothing. A line out of range is never taken, but may still tell the
  // chooser something (a station's definitions).
  virtual bool Choose(long long lineNumber, std::string_view line, bool inRange,
                      std::string_view& report) = 0;
  // The line just chosen, once it is on its way into the side files. shown
  // is false when an archive taken up again held it already: its row was
  // shown by the run before. True when the line is a row, numbered `frame`.
  virtual bool Take(long long lineNumber, std::string_view line, long long frame, bool shown) = 0;
  // Lines 1 to `lines` of `path` are not read by the run (an archive taken up
  // after them): what the chooser needs of them it reads itself.
  virtual void Skipped(const std::string& /*path*/, long long /*lines*/) {}
};

}  // namespace orva

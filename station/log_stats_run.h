#pragma once

#include <memory>
#include <string>

#include "decoder/decode_run.h"
#include "log_stats.h"

namespace orva {

// A log summed up as orva-decode --stats does: every report counted, also
// those beyond the 2,500 frames a run lists.
struct LogSummary {
  RunResult run;
  std::unique_ptr<LogStats> stats;
  std::string messages;  // why the log could not be read, as a run words it
};

// Reads the whole log through the decoder for its summary. No side file is
// written. run.end is LogUnreadable when the log could not be read, and the
// messages then say why.
LogSummary SummariseLog(const std::string& log, RunSettings settings,
                        const StatsSettings& statsSettings);

}  // namespace orva

#include "log_stats_run.h"

namespace orva {

namespace {

// Feeds every accepted line and every report to the summary, and keeps the
// messages.
class SummaryObserver final : public RunObserver {
 public:
  SummaryObserver(LogStats& stats, std::string& messages) : stats_(stats), messages_(messages) {}
  void SetSatelliteLabel(std::string_view) override {}
  void EchoLine(std::string_view line) override { stats_.AddLine(line); }
  void Message(std::string_view text) override { messages_.append(text); }
  void Notice(std::string_view) override {}
  void ClearFrameList() override {}
  void AddFrame(int) override {}
  void ReportLine(long long, std::string_view line) override { line_ = line; }
  void ReportStored(int, const TelemetryRecord& record) override { stats_.Add(line_, record); }

 private:
  LogStats& stats_;
  std::string& messages_;
  std::string_view line_;  // the line of the report being stored, alive until then
};

}  // namespace

LogSummary SummariseLog(const std::string& log, RunSettings settings,
                        const StatsSettings& statsSettings) {
  settings.numberPastLimit = true;
  settings.showAll = false;
  settings.writeRaw = false;
  settings.writeTlm = false;
  LogSummary summary;
  summary.stats = std::make_unique<LogStats>(statsSettings);
  // The decoder keeps 2,500 frames with their reports: too big for the stack.
  auto state = std::make_unique<DecoderState>();
  SummaryObserver observer(*summary.stats, summary.messages);
  summary.run = DecodeLogFile(log, settings, *state, observer);
  return summary;
}

}  // namespace orva

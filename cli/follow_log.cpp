#include "follow_log.h"

#include <memory>

#include "exit_status.h"
#include "follow_loop.h"
#include "messages.h"
#include "row_writer.h"
#include "station/log_follower.h"

namespace orva {
namespace {

class RowObserver final : public StderrObserver {
 public:
  RowObserver(std::FILE* err, RowWriter& rows) : StderrObserver(err), rows_(rows) {}
  // Only made here: they are written once the line is in the side files.
  void ReportLine(long long number, std::string_view line) override { rows_.SetLine(number, line); }
  void ReportStored(int frame, const TelemetryRecord& record) override { rows_.Row(frame, record); }
  // A rotated log's files are read in turn: the log column names each.
  void ReadingFile(std::string_view path) override { rows_.SetLog(path); }

 private:
  RowWriter& rows_;
};

// The command line's face on a LogFollower: rows on stdout, messages on
// stderr. The follower writes the side files through itself.
class FollowRun final : public FollowLoop::Client {
 public:
  FollowRun(const DecodeOptions& options, std::FILE* out, std::FILE* err)
      : loop_(out, err),
        state_(std::make_unique<DecoderState>()),
        rows_(out, options.format, options.columns),
        observer_(err, rows_),
        follower_(options.log, Settings(options), *state_, observer_) {
    rows_.HoldRows();
    rows_.SetLog(options.log);
    rows_.SetZone(options.zone);
    if (options.fromStart) follower_.StartAfresh();
  }

  int Run() { return loop_.Run(follower_, rows_.buffer(), *this); }

  void Opened() override { rows_.Header(); }
  int Finish(bool) override {
    const RunResult result = follower_.Finish();
    if (result.readFailed) return kExitUsage;
    return result.sideFileFailed ? kExitSideFile : 0;
  }

 private:
  static RunSettings Settings(const DecodeOptions& options) {
    RunSettings settings = options.settings;
    settings.numberPastLimit = true;
    return settings;
  }

  FollowLoop loop_;
  std::unique_ptr<DecoderState> state_;
  RowWriter rows_;
  RowObserver observer_;
  LogFollower follower_;
};

}  // namespace

int FollowLog(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  FollowRun run(options, out, err);
  return run.Run();
}

}  // namespace orva

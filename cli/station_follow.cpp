#include "station_follow.h"

#include <sys/stat.h>

#include <chrono>
#include <memory>

#include "decoder/received_range.h"
#include "exit_status.h"
#include "follow_loop.h"
#include "messages.h"
#include "station/log_follower.h"
#include "station/station_side_files.h"
#include "station/station_telemetry.h"
#include "station_command.h"
#include "station_row_text.h"

namespace orva {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// While lines arrive the side files go to the disk at most this often.
constexpr milliseconds kSyncInterval{3000};

// The follower reads the log for us and hands every line over here, where the
// station's own rules choose them; its ORVA run accepts no line, writes no
// side file, and its closing words about ORVA frames are not ours to say.
class StationLines final : public StderrObserver {
 public:
  StationLines(std::FILE* err, StationTelemetry& station, ReceivedRange& range)
      : StderrObserver(err), station_(station), range_(range) {}
  void LineRead(long long number, std::string_view line) override {
    station_.Line(number, line, range_.Line(line));
  }
  void Message(std::string_view text) override {
    if (!closing_) StderrObserver::Message(text);
  }
  void Notice(std::string_view) override {}
  void Closing() { closing_ = true; }

 private:
  StationTelemetry& station_;
  ReceivedRange& range_;
  bool closing_ = false;
};

RunSettings ReadEveryLineOnly(const DecodeOptions& options) {
  RunSettings settings;
  settings.designator.clear();
  settings.writeRaw = false;
  settings.writeTlm = false;
  settings.zone = options.zone;
  return settings;
}

class StationFollowRun final : public FollowLoop::Client {
 public:
  StationFollowRun(const DecodeOptions& options, StationProfile profile, std::FILE* out,
                   std::FILE* err)
      : options_(options),
        err_(err),
        loop_(out, err),
        state_(std::make_unique<DecoderState>()),
        text_(options.format, options.stationColumns, false),
        range_(options.settings.since, options.settings.until, options.zone),
        station_(
            options.station, std::move(profile), options.strict,
            [this](const StationRow& row) {
              text_.Append(rows_, StationRowPlace{++frame_, options_.log}, row);
            },
            [this](long long number, const DefinitionMessage& message, bool used) {
              if (message.notes.HasDefect()) {
                PrintMessage(err_, DefinitionNoteText(number, message, used, options_.strict));
              }
            }),
        lines_(err, station_, range_),
        follower_(options.log, ReadEveryLineOnly(options), *state_, lines_),
        // A station's follower keeps no record to take its archive up again
        // from, so it starts fresh files and sets the earlier ones aside.
        files_([err](const std::string& text) { PrintMessage(err, text); }, FreshArchiveFiles()) {
    station_.SetLive(true);
    station_.KeepTransmitted(options.settings.keepTransmitted);
    station_.OnStationLine([this](std::string_view line, std::string_view report) {
      files_.Line(line, report);
      unsynced_ = true;
    });
  }

  int Run() { return loop_.Run(follower_, rows_, *this); }

  void Opened() override;
  // Rows go out only once their lines are in the side files, so that a run
  // killed after printing a row has its line on the disk.
  void LinesRead() override;
  int Finish(bool outputFailed) override;

 private:
  const DecodeOptions& options_;
  std::FILE* err_;
  FollowLoop loop_;
  std::unique_ptr<DecoderState> state_;
  StationRowText text_;
  std::string rows_;
  long long frame_ = 0;
  ReceivedRange range_;
  StationTelemetry station_;
  StationLines lines_;
  LogFollower follower_;
  StationSideFiles files_;
  bool unsynced_ = false;
  Clock::time_point lastSync_{};
};

void StationFollowRun::Opened() {
  if (!options_.settings.writeRaw && !options_.settings.writeTlm) return;
  struct stat log {};
  if (::stat(options_.log.c_str(), &log) != 0) return;  // gone since the follower opened it
  files_.Open(options_.log, false, options_.settings, log);
  files_.WriteThrough();  // the TLM header is on the disk from the start
  lastSync_ = Clock::now() - kSyncInterval;
}

void StationFollowRun::LinesRead() {
  files_.WriteThrough();
  if (!unsynced_ || Clock::now() - lastSync_ < kSyncInterval) return;
  files_.Sync();
  lastSync_ = Clock::now();
  unsynced_ = false;
}

int StationFollowRun::Finish(bool outputFailed) {
  lines_.Closing();
  const RunResult result = follower_.Finish();
  files_.Sync();
  const bool sideFilesWritten = files_.Finish();
  if (outputFailed) return kExitOutputFailed;
  if (station_.rejected() > 0) {
    PrintMessage(err_, std::to_string(station_.rejected()) +
                           (station_.rejected() == 1 ? " line was" : " lines were") +
                           " left out for a defect (--strict)");
  }
  if (station_.transmittedLeftOut() > 0) {
    PrintMessage(err_, TransmittedText(station_.transmittedLeftOut()));
  }
  if (frame_ == 0) {
    PrintMessage(err_, "no telemetry of " + options_.station + " found" +
                           (range_.limited() ? " in the time range" : ""));
  }
  if (result.readFailed) return kExitUsage;
  return sideFilesWritten ? 0 : kExitSideFile;
}

}  // namespace

int FollowStation(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  StationProfile profile;
  if (!options.profile.empty() && !ReadProfileFile(options.profile, profile, err)) {
    return kExitUsage;
  }
  StationFollowRun run(options, std::move(profile), out, err);
  return run.Run();
}

}  // namespace orva

#include "station_follow.h"

#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "decoder/received_range.h"
#include "exit_status.h"
#include "live_output.h"
#include "messages.h"
#include "station/log_follower.h"
#include "station/station_side_files.h"
#include "station/station_telemetry.h"
#include "station_command.h"
#include "station_row_text.h"
#include "stop_signals.h"

namespace orva {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// As for ORVA's follower: rows go out after this many lines while catching up;
// after a stop signal what the log still holds is read for at most kStopDrain
// and the last rows written for at most kStopOutput.
constexpr long kStepLines = 2048;
constexpr milliseconds kStopDrain{300};
constexpr milliseconds kStopOutput{300};
constexpr std::size_t kRowBatch = 256 * 1024;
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

class StationFollowRun {
 public:
  StationFollowRun(const DecodeOptions& options, StationProfile profile, std::FILE* out,
                   std::FILE* err)
      : options_(options),
        err_(err),
        output_(out, stop_),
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
    station_.OnStationLine([this](std::string_view line, std::string_view report) {
      files_.Line(line, report);
      unsynced_ = true;
    });
  }

  int Run();

 private:
  // Rows go out only once their lines are in the side files, so that a run
  // killed after printing a row has its line on the disk.
  void Emit(std::optional<Clock::time_point> deadline = {});
  void OpenSideFiles();
  void SyncIfDue();
  void Wait(int timeoutMs);
  void Drain(bool toTheEnd);
  void TakeSignals();
  void OutputFailed(int error);
  int ReportOutputFailure();

  const DecodeOptions& options_;
  std::FILE* err_;
  StopSignals stop_;
  LiveOutput output_;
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
  int outputError_ = 0;
  bool outputGivenUp_ = false;
  Clock::time_point stopAt_{};
};

int StationFollowRun::Run() {
  for (;;) {
    const LogFollower::Status status = follower_.Step(kStepLines);
    if (status == LogFollower::Status::Opened) {
      OpenSideFiles();
      break;
    }
    if (status == LogFollower::Status::Ended) return kExitUsage;
    Wait(follower_.waitMs());
    if (stop_.stopped() || outputError_ != 0) return outputError_ != 0 ? ReportOutputFailure() : 0;
  }
  while (!stop_.stopped() && outputError_ == 0) {
    const LogFollower::Status status = follower_.Step(kStepLines);
    SyncIfDue();
    Emit();
    if (status == LogFollower::Status::Ended) break;
    if (status == LogFollower::Status::More) {
      TakeSignals();
      continue;
    }
    if (stop_.stopped() || outputError_ != 0) break;
    Wait(follower_.waitMs());
  }
  if (!follower_.readFailed()) {
    Drain(outputError_ != 0 || (stop_.stopped() && stop_.signal() == SIGHUP));
  }
  lines_.Closing();
  const RunResult result = follower_.Finish();
  files_.Sync();
  const bool sideFilesWritten = files_.Finish();
  if (outputError_ != 0) return ReportOutputFailure();
  if (station_.rejected() > 0) {
    PrintMessage(err_, std::to_string(station_.rejected()) +
                           (station_.rejected() == 1 ? " line was" : " lines were") +
                           " left out for a defect (--strict)");
  }
  if (frame_ == 0) {
    PrintMessage(err_, "no telemetry of " + options_.station + " found" +
                           (range_.limited() ? " in the time range" : ""));
  }
  if (result.readFailed) return kExitUsage;
  return sideFilesWritten ? 0 : kExitSideFile;
}

void StationFollowRun::OpenSideFiles() {
  if (!options_.settings.writeRaw && !options_.settings.writeTlm) return;
  struct stat log {};
  if (::stat(options_.log.c_str(), &log) != 0) return;  // gone since the follower opened it
  files_.Open(options_.log, false, options_.settings, log);
  files_.WriteThrough();  // the TLM header is on the disk from the start
  lastSync_ = Clock::now() - kSyncInterval;
}

void StationFollowRun::SyncIfDue() {
  files_.WriteThrough();
  if (!unsynced_ || Clock::now() - lastSync_ < kSyncInterval) return;
  files_.Sync();
  lastSync_ = Clock::now();
  unsynced_ = false;
}

void StationFollowRun::Emit(std::optional<Clock::time_point> deadline) {
  if (outputError_ != 0 || outputGivenUp_) {
    rows_.clear();  // nobody will read them
    return;
  }
  if (rows_.empty()) return;
  switch (output_.Write(rows_, deadline)) {
    case LiveOutput::Result::Failed:
      OutputFailed(output_.error());
      break;
    case LiveOutput::Result::Stopped:
      TakeSignals();
      outputGivenUp_ = true;
      rows_.clear();
      break;
    case LiveOutput::Result::TimedOut:
      outputGivenUp_ = true;
      rows_.clear();
      break;
    case LiveOutput::Result::Written:
      break;
  }
}

void StationFollowRun::Wait(int timeoutMs) {
  const int stdoutFd = output_.watchFd();
  pollfd fds[3] = {{stop_.fd(), POLLIN, 0}, {follower_.fd(), POLLIN, 0}, {stdoutFd, 0, 0}};
  const int ready = ::poll(fds, 3, timeoutMs);
  if (ready <= 0) return;
  if (fds[0].revents & POLLIN) {
    TakeSignals();
    if (stop_.stopped()) return;
  }
  if (fds[1].revents & POLLIN) follower_.DrainNotes();
  if (fds[2].revents & (POLLERR | POLLHUP)) {
    TakeSignals();
    OutputFailed(EPIPE);
  }
}

void StationFollowRun::TakeSignals() {
  if (!stop_.Check() || stopAt_ != Clock::time_point{}) return;
  stopAt_ = Clock::now();
  if (stop_.signal() == SIGHUP) PrintMessage(err_, "hang-up; stopping");
}

// After SIGINT or SIGTERM what the log holds by now is read for a short while
// only (the user asked to stop); after an accident, to its end.
void StationFollowRun::Drain(bool toTheEnd) {
  auto outputDeadline = [&] {
    return toTheEnd ? Clock::now() + kStopOutput : stopAt_ + kStopDrain + kStopOutput;
  };
  bool cut = false;
  while (follower_.ReadSome(kStepLines)) {
    if (!toTheEnd && Clock::now() > stopAt_ + kStopDrain) {
      cut = true;
      break;
    }
    if (rows_.size() >= kRowBatch) {
      files_.WriteThrough();
      Emit(outputDeadline());
    }
  }
  if (!cut) follower_.TakeHeldLine();
  files_.WriteThrough();
  Emit(outputDeadline());
}

int StationFollowRun::ReportOutputFailure() {
  PrintMessage(err_, std::string("cannot write the output: ") + std::strerror(outputError_));
  return kExitOutputFailed;
}

void StationFollowRun::OutputFailed(int error) {
  if (stop_.stopped()) {
    outputGivenUp_ = true;
    rows_.clear();
  } else if (outputError_ == 0) {
    outputError_ = error != 0 ? error : EIO;
  }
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

/*
 * Follows one log for --station. A LogFollower reads the log and whatever is appended, with
 * StationTelemetry as its line chooser. Each row the station makes is appended as text to rows_,
 * which FollowLoop writes out. StationMessages passes the follower's messages to stderr, keeps the
 * path the lines come from for the rows, and falls silent once Closing is called. Finish closes
 * the follower and turns its result and the station's counts into messages and an exit status.
 */
#include "station_follow.h"

#include <memory>
#include <string>

#include "exit_status.h"
#include "follow_loop.h"
#include "messages.h"
#include "station/log_follower.h"
#include "station/station_telemetry.h"
#include "station_command.h"
#include "station_row_text.h"

namespace orva {
namespace {

// The follower's messages on stderr; its closing words about ORVA frames
// (none were looked for) are not the station's to say.
class StationMessages final : public StderrObserver {
 public:
  using StderrObserver::StderrObserver;
  void Message(std::string_view text) override {
    // Closing is set just before follower_.Finish, so the follower's closing messages are dropped.
    // The run's own messages in Finish use PrintMessage directly and still appear.
    if (!closing_) StderrObserver::Message(text);
  }
  void Notice(std::string_view text) override {
    if (!closing_) StderrObserver::Notice(text);
  }
  // Kept as the place of every row that follows, until the follower reports the next file.
  void ReadingFile(std::string_view path) override { log_ = path; }
  void Closing() { closing_ = true; }
  // The file the lines now come from (a rotated log's files in turn).
  std::string_view log() const { return log_; }

 private:
  bool closing_ = false;
  std::string log_;
};

class StationFollowRun final : public FollowLoop::Client {
 public:
  // Members are built in declaration order, so follower_ comes last, after state_, station_ and
  // messages_, which it is given. station_'s callbacks use messages_, text_ and rows_, so they
  // must not run before construction is complete.
  StationFollowRun(const DecodeOptions& options, StationProfile profile, std::FILE* out,
                   std::FILE* err)
      : options_(options),
        err_(err),
        loop_(out, err),
        state_(std::make_unique<DecoderState>()),
        text_(options.format, options.stationColumns, false),
        station_(
            options.station, std::move(profile), options.strict,
            [this](const StationRow& row) {
              text_.Append(rows_, StationRowPlace{row.frame, messages_.log()}, row);
            },
            [this](long long number, const DefinitionMessage& message, bool used) {
              if (message.notes.HasDefect()) {
                PrintMessage(err_, DefinitionNoteText(number, message, used, options_.strict));
              }
            }),
        messages_(err),
        // The station's rules choose the follower's lines: its own and the
        // definitions addressed to it. They are archived and resumed as ORVA's.
        follower_(options.log, Settings(options, station_), *state_, messages_) {
    // Live, so a row never waits for definitions that may come later.
    station_.SetLive(true);
    station_.KeepTransmitted(options.settings.keepTransmitted);
    // The follower is told to start afresh before Run begins reading.
    if (options.fromStart) follower_.StartAfresh();
  }

  // FollowLoop drives the follower, writes rows_ as it fills, and calls Finish with whether the
  // output failed.
  int Run() { return loop_.Run(follower_, rows_, *this); }

  // The CSV header comes with the first row, named by its definitions.
  void Opened() override {}
  int Finish(bool outputFailed) override;

 private:
  // Like the one-shot run, the designator is cleared and the station chooses the lines.
  static RunSettings Settings(const DecodeOptions& options, LineChooser& chooser) {
    RunSettings settings = options.settings;
    settings.designator.clear();
    settings.chooser = &chooser;
    settings.numberPastLimit = true;
    return settings;
  }

  const DecodeOptions& options_;
  std::FILE* err_;
  FollowLoop loop_;
  std::unique_ptr<DecoderState> state_;
  StationRowText text_;
  std::string rows_;
  StationTelemetry station_;
  StationMessages messages_;
  LogFollower follower_;
};

// The follower is finished before the status is chosen, even when the output failed. An output
// failure then returns at once, without the station's messages.
int StationFollowRun::Finish(bool outputFailed) {
  messages_.Closing();
  const RunResult result = follower_.Finish();
  if (outputFailed) return kExitOutputFailed;
  if (station_.rejected() > 0) {
    PrintMessage(err_, std::to_string(station_.rejected()) +
                           (station_.rejected() == 1 ? " line was" : " lines were") +
                           " left out for a defect (--strict)");
  }
  if (station_.transmittedLeftOut() > 0) {
    PrintMessage(err_, TransmittedText(station_.transmittedLeftOut()));
  }
  // The report count comes from the follower's result, not from the station.
  if (result.reports == 0) {
    const bool limited = options_.settings.since || options_.settings.until;
    PrintMessage(err_, "no telemetry of " + options_.station + " found" +
                           (limited ? " in the time range" : ""));
  }
  // A read failure outranks a side-file failure. Success returns 0 here, not the row statuses of
  // the one-shot run.
  if (result.readFailed) return kExitUsage;
  return result.sideFileFailed ? kExitSideFile : 0;
}

}  // namespace

// A profile that cannot be read ends the run with the usage status before the log is followed.
int FollowStation(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  StationProfile profile;
  if (!options.profile.empty() && !ReadProfileFile(options.profile, profile, err)) {
    return kExitUsage;
  }
  StationFollowRun run(options, std::move(profile), out, err);
  return run.Run();
}

}  // namespace orva

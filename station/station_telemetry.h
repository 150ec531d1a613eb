#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/aprs_telemetry.h"
#include "decoder/channel_table.h"
#include "decoder/line_chooser.h"
#include "decoder/station_profile.h"
#include "decoder/telemetry_definitions.h"

namespace orva {

// The most channels a row can have: ORVA's twenty.
inline constexpr int kMaxStationChannels = kChannelCount;

// The names a station's channels are shown with.
struct StationChannels {
  std::vector<std::string> analogNames;
  std::vector<std::string> analogUnits;
  std::vector<std::string> bitNames;
  std::vector<std::string> bitLabels;
  std::string title;
};

// Where a row's definition of one kind came from.
inline constexpr long long kDefaultDefinition = 0;   // none was received
inline constexpr long long kProfileDefinition = -1;  // --profile, or built in

// One decoded report of the chosen station. Views point into the line and into
// the decoder; they hold until the next line is fed.
struct StationRow {
  long long frame = 0;  // the row's number in its run, from 1
  long long lineNumber = 0;
  std::string_view line;
  std::string_view station;  // the packet's source as written
  std::string_view report;   // the "T#" report, or the position packet's information field
  const AprsTelemetry* sent = nullptr;  // what the packet says, before calibration
  const StationChannels* channels = nullptr;
  int channelCount = 0;
  std::array<std::optional<double>, kMaxStationChannels> values;
  std::array<std::optional<bool>, kBitChannels> bitValues;  // on/off after the sense
  std::string_view statusBits;  // built-in ORVA: the status field as received
  std::array<long long, kDefinitionKinds> definitionLines{};
  NoteSet notes;
};

// The built-in profile of ORVA-1 and ORVA-2: their twenty channels, chosen by
// frame type and calibrated with cubic formulas, which no EQNS can say.
bool IsBuiltInOrva(std::string_view call);

// Decodes the telemetry one station sends, fed a log line by line. A report
// uses the latest definition of each kind received before it; one that comes
// before the first definition of a kind uses that first one. Of each kind only
// the first and the latest definition are kept (and those held rows use).
// A log read twice has its first definitions learnt beforehand (LearnFirst,
// then FirstsKnown): every row then goes out as its report is read. Otherwise
// rows are handed out in log order: those that wait for a kind not yet
// defined are held, at most kHeldLimit of them, until it arrives or Finish is
// called.
class StationTelemetry final : public LineChooser {
 public:
  using RowSink = std::function<void(const StationRow&)>;
  // What happens to definitions, for the messages: a definition's line, its
  // kind and its notes (used == false: --strict rejected it).
  using DefinitionSink =
      std::function<void(long long lineNumber, const DefinitionMessage&, bool used)>;

  // profile: its kinds replace the log's. strict: lines with a defect are
  // rejected rather than read.
  StationTelemetry(std::string call, StationProfile profile, bool strict, RowSink rows,
                   DefinitionSink definitions = {});

  // Every line of the station (sent by it, or a definition addressed to it),
  // with its report ("" when it carries none), as it is fed: for the side
  // files.
  using LineSink = std::function<void(std::string_view line, std::string_view report)>;
  void OnStationLine(LineSink sink) { stationLine_ = std::move(sink); }

  // inRange false: the line was received outside --since/--until. Its
  // definitions still count (a station sends them rarely, perhaps long before
  // the reports asked for), but it gives no row and no station line, so that
  // each row in the range is the one a run over the whole log gives.
  void Line(long long number, std::string_view line, bool inRange = true);
  // As a run's chooser (a DecodeSession reads, ranges and archives the
  // station's lines): Choose takes in the definitions as Line does and says
  // whether the line is the station's (and in range), with its report for the
  // TLM file; Take gives the row of the line just chosen, numbered `frame`,
  // or with shown false only says whether it is one (an archive taken up
  // again held it, and its row was shown before); Skipped reads the
  // definitions of lines the run does not read, without their messages.
  bool Choose(long long number, std::string_view line, bool inRange,
              std::string_view& report) override;
  bool Take(long long lineNumber, std::string_view line, long long frame, bool shown) override;
  void Skipped(const std::string& path, long long lines) override;
  // Definitions only: LearnFirst (or, with `all`, the whole of Line's
  // rules for them) over the first `lines` lines of a file; false when it
  // could not be read to there.
  bool ReadDefinitions(const std::string& path, long long lines, bool all);

  // The first pass over a log that is read twice: only the first definition
  // of each kind is taken, without messages.
  void LearnFirst(long long number, std::string_view line);
  // Every first definition is known now (LearnFirst saw the whole log): no
  // row waits for one.
  void FirstsKnown() { firstsKnown_ = true; }
  // Rows held for a kind not yet defined, at most; beyond, they go out with
  // what is known, as a live run's do (a log that cannot be read twice).
  static constexpr std::size_t kHeldLimit = 10000;
  long long releasedEarly() const { return releasedEarly_; }

  // A live run (a followed log) cannot wait for definitions that may never
  // come: each row goes out as its report arrives, with the definitions
  // received before it, the defaults for a kind not received yet.
  void SetLive(bool live) { live_ = live; }
  // Reports in lines the receiving station transmitted itself are left out
  // (and counted) unless kept: a digipeated report would count twice.
  void KeepTransmitted(bool keep) { keepTransmitted_ = keep; }
  long long transmittedLeftOut() const { return transmittedLeftOut_; }
  // The log is complete: held rows are handed out with the first definitions.
  void Finish();

  long long reports() const { return reports_; }
  long long rejected() const { return rejected_; }
  // The channels of the latest definitions, for a header before the first row.
  const StationChannels& channels();
  // Whether any row is waiting for a definition.
  bool holding() const { return !held_.empty(); }
  bool builtInOrva() const { return orva_; }

 private:
  struct Definition {
    long long lineNumber = 0;
    DefinitionMessage message;
  };
  using DefinitionRef = std::shared_ptr<const Definition>;
  using Choice = std::array<DefinitionRef, kDefinitionKinds>;  // null: none yet
  struct Held {
    long long number = 0;
    long long frame = 0;
    std::string line;
    Choice choice{};
  };

  bool Usable(const DefinitionMessage& message) const;
  bool TakeRow(bool shown, long long frame);
  void ReleaseHeld();
  bool Report(long long number, long long frame, std::string_view line, std::string_view station,
              std::string_view info, const Choice& choice, bool shown = true);
  bool OrvaLine(long long number, long long frame, std::string_view line, std::string_view station,
                std::string_view report, bool shown);
  bool AllKindsKnown() const;
  const StationDefinitions& DefinitionsFor(const Choice& choice);
  void Emit(long long number, long long frame, std::string_view line, std::string_view station,
            std::string_view info, const AprsTelemetry& sent, const Choice& choice);
  Choice Resolve(const Choice& choice) const;

  std::string call_;
  StationProfile profile_;
  bool strict_;
  bool orva_;
  bool live_ = false;
  bool keepTransmitted_ = false;
  long long transmittedLeftOut_ = 0;
  RowSink rows_;
  DefinitionSink definitionSink_;
  LineSink stationLine_;
  Choice first_;
  Choice latest_;
  bool firstsKnown_ = false;
  std::deque<Held> held_;
  // The report of the line Choose took, until Take.
  struct Pending {
    long long number = 0;
    std::string_view line;
    std::string_view station;
    std::string_view info;
  };
  std::optional<Pending> pending_;
  long long lineFrames_ = 0;  // rows numbered by Line
  bool quiet_ = false;        // reading skipped lines: no definition messages
  long long reports_ = 0;
  long long rejected_ = 0;
  long long releasedEarly_ = 0;
  // The definitions of the latest row, rebuilt when its choice changes.
  std::optional<std::array<const Definition*, kDefinitionKinds>> cachedChoice_;
  StationDefinitions cached_;
  StationChannels channels_;
  AprsTelemetry sent_;
  StationRow row_;
};

}  // namespace orva

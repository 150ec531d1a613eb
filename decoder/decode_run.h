#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "line_chooser.h"
#include "log_time.h"
#include "received_range.h"
#include "record_store.h"
#include "side_files.h"
#include "unique_fd.h"

namespace orva {

// Of a line longer than LineReader::kMaxLine the run keeps this many bytes
// for what is shown of it (the window's pane shows 64 KiB), for its time and
// sender and for the report it stores; the side files get every byte.
inline constexpr std::size_t kLongLineHead = 64 * 1024 + 16;

inline constexpr const char* kNoFramesMessage =
    "No frames found! Input string must contain ORVA-1 or ORVA-2";

struct RunSettings {
  std::string designator = "ORVA-1";  // an empty designator accepts no line
  bool showAll = false;
  bool writeRaw = true;
  bool writeTlm = true;
  // For streams: frames are numbered on past the 2,500 the store keeps; those
  // beyond it are decoded into a scratch record for ReportStored only.
  bool numberPastLimit = false;
  // Accept a line only when the designator is exactly its packet's source
  // callsign (LineSource), not when it stands anywhere else in the line: in the
  // path, as a message's addressee or inside a longer call.
  bool sourceOnly = false;
  // What standard input's side files are named after (a TNC's feed is read as
  // standard input, its side files named "tnc").
  std::string inputName = "stdin";
  // The folder the side files go into under their usual names; "" puts them
  // beside the log.
  std::string sideDir;
  // Refuse a log that is not a regular file (a named pipe, a device such as
  // /dev/zero), without waiting in its opening: it may never end.
  bool regularLogOnly = false;
  // The window's message when reports lay beyond the 2,500 frames; a face that
  // words it its own way turns it off and reads RunResult::reportsBeyondLimit.
  bool beyondLimitMessage = true;
  // Only lines received from since (inclusive) until `until` (exclusive) are
  // read; the others are skipped as a line without the designator is. A line
  // without a time of its own counts as received at the latest time before
  // it, and is skipped before the first.
  std::optional<UtcTime> since;
  std::optional<UtcTime> until;
  LogZone zone;  // of the log's times written without one
  // An archive kept as daily files, DIR/YYYY-MM-DD.raw and .tlm, by the UTC
  // day a line was received (read), instead of side files named after the
  // log; "" for side files. Only for an archive written through.
  std::string archiveDir;
  // Keep the lines the receiving station transmitted itself (Dire Wolf's
  // "[0H]" and "[0L]", aprx's "T"): by default they are left out, since a
  // digipeated report would otherwise count twice.
  bool keepTransmitted = false;
  // Chooses the lines instead of the designator (a station's telemetry);
  // owned by the caller, alive as long as the run.
  LineChooser* chooser = nullptr;
  // The time a line is received; the system clock unless a test sets one.
  std::function<std::chrono::system_clock::time_point()> clock;
};

enum class RunEnd {
  LogUnreadable,  // nothing was decoded and no side file was touched
  NoFrames,       // the no-frames message was given
  FirstFrame,     // normal mode: select entry 0, show frame 1, chart channel 1
  ShowAllSlot,    // show-all mode: show slot 0
};

struct RunResult {
  RunEnd end = RunEnd::NoFrames;
  long long linesRead = 0;
  long long linesAccepted = 0;
  long long reports = 0;
  long long reportsBeyondLimit = 0;  // normal mode: reports past frame 2500
  // Fields of stored reports that held no number (or one whose calibrated
  // value is not finite): their channels were left out of those frames.
  long long fieldsNotCarried = 0;
  long long linesOutOfRange = 0;  // skipped for since and until
  // Lines that would have been accepted but were sent by the receiving
  // station itself (RunSettings::keepTransmitted).
  long long linesTransmitted = 0;
  bool readFailed = false;        // the log stopped short with a read error
  bool logChanged = false;        // the log shrank or was replaced while it was read
  bool sideFileFailed = false;    // a side file asked for is missing or incomplete
};

// What the run tells its face. The window implements it; tests fake it. No
// call processes window events.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void SetSatelliteLabel(std::string_view designator) = 0;
  virtual void EchoLine(std::string_view line) = 0;  // the line, without its line end
  // A line too long to be held in memory: its first kLongLineHead bytes and
  // how many bytes it has in all.
  virtual void EchoLongLine(std::string_view head, unsigned long long /*bytes*/) { EchoLine(head); }
  virtual void Message(std::string_view text) = 0;  // shown in red, exactly as given
  // A caution rather than a problem (the window shows it in yellow).
  virtual void Notice(std::string_view text) { Message(text); }
  virtual void ClearFrameList() = 0;
  virtual void AddFrame(int frameNumber) = 0;
  // A report was stored as this frame (0 in show-all mode).
  virtual void ReportStored(int /*frameNumber*/, const TelemetryRecord& /*record*/) {}
  // Comes just before ReportStored: the line the report stands in and its
  // 1-based number in the log.
  virtual void ReportLine(long long /*lineNumber*/, std::string_view /*line*/) {}
  // Every line the run reads, with its 1-based number in the file it is read
  // from (as for ReportLine), before the designator or the time range is
  // looked at (a line too long to be held: its first kLongLineHead bytes).
  // For faces that choose lines by rules of their own.
  virtual void LineRead(long long /*lineNumber*/, std::string_view /*line*/) {}
  // The lines that follow are read from this file (a follower reading a
  // rotated log's files one after another); their numbers count from its start.
  virtual void ReadingFile(std::string_view /*path*/) {}
};

// Where an archive written through is taken up again (orva-decode --follow
// after a restart): the bytes each side file held after the last line
// archived. Without a record (known false) the files are compared with the
// log from their beginning.
struct ArchiveStart {
  bool known = false;
  std::size_t raw = 0;
  std::size_t tlm = 0;
  std::string day;  // daily files: the day whose files these are
};

// One run over one log, fed line by line: DecodeLogFile reads a whole file
// through it, orva-decode --follow feeds it as the log grows.
class DecodeSession {
 public:
  DecodeSession(std::string logPath, RunSettings settings, DecoderState& state,
                RunObserver& observer, OutputFileFactory& files = DiskFiles());
  DecodeSession(const DecodeSession&) = delete;
  DecodeSession& operator=(const DecodeSession&) = delete;
  ~DecodeSession();

  // Opens the log, then creates the side files. False when the log cannot be
  // read: then the message is given and nothing was touched.
  bool Open();
  // The same for a log that is already open, such as standard input: the
  // session reads a duplicate of fd. Its side files are named after "stdin".
  bool Open(int fd);
  int logDescriptor() const { return logFd_.get(); }
  // After a one-shot run read `bytesRead` bytes of a log file to its end:
  // whether the log shrank (truncated, rewritten) or another file took its
  // name meanwhile. Its lines are then a mix of two files, so the earlier side
  // files are kept and the run ends as a side file that failed.
  void CheckLogKept(long long bytesRead);
  const RunSettings& settings() const { return settings_; }
  // Hands the open log over to the caller, who closes it (a follower that
  // moves on to a rotated log's successor).
  int ReleaseLogDescriptor() { return logFd_.Release(); }

  // For an archive written through, before Open: the side files are kept and
  // taken up where `start` says. Lines they already hold are not written
  // again, nor (with a known start) shown again.
  void ContinueArchive(ArchiveStart start) { archiveStart_ = start; }
  // After Open: the frames before were numbered up to `frame` by an earlier run.
  void ContinueNumbering(long long frame);
  // The lines that follow come from `path`, after its first `linesBefore`.
  void StartFile(const std::string& path, long long linesBefore);
  long long fileLine() const { return fileLine_; }
  long long lastFrame() const { return frameNumber_; }
  // Where the archive stands now: the bytes in each side file.
  ArchiveStart archivePosition() const { return {true, raw_.written(), tlm_.written(), day_}; }
  // Every side file asked for is open and holds exactly the lines decoded
  // (none held back, none being compared, no long line half read): the
  // moment to record where the archive stands.
  bool archiveSettled() const;
  // Every side file asked for (at least one) is open.
  bool archiveOpen() const;

  // One line; or a piece of a long one (continues: more of it follows), as
  // LineReader gives them.
  void Line(std::string_view line, bool continues = false);
  void ReadFailed(int error);
  // Puts every line decoded so far into the side files now (a live run does
  // it before showing rows, so a crash cannot lose a line already shown);
  // SyncSideFiles also has the disk keep them.
  void WriteSideFilesThrough();
  void SyncSideFiles();
  // Completes the side files and gives the end-of-run messages.
  RunResult Finish();

 private:
  bool OpenLogged(int openError);
  bool InRange(std::string_view line);
  // A line the station transmitted, left out (and counted) unless kept.
  bool LeftOutAsTransmitted(std::string_view line);
  void ReportSideFileFailures();
  void NoteOtherSpacecraft(std::string_view line);
  void TakeReport(std::string_view line, std::string_view report, bool shown = true);
  void ChosenLine(std::string_view line, std::string_view text);
  void ChosenLongLine(std::string_view text, unsigned long long bytes);
  void ReportArchiveHold();
  void OpenSideFiles(const std::string& namedAfter);
  std::string Today() const;
  // True when the daily files changed.
  // The day whose daily files take `line`: that of its own time, when it has
  // one; else that of the latest line with a time, or the clock's.
  std::string DayOf(std::string_view line);
  bool SwitchDayIfDue(const std::string& day);
  void LongLinePiece(std::string_view piece, bool continues);
  void FinishLongLine();
  std::string NoFramesReason(bool sideFilesKept) const;

  std::string logPath_;
  RunSettings settings_;
  ReceivedRange range_;  // --since and --until
  DecoderState& state_;
  RunObserver& observer_;
  OutputFileFactory& files_;
  UniqueFd logFd_;
  bool standardInput_ = false;
  SideFile tlm_;
  SideFile raw_;
  bool tlmReported_ = false;
  bool rawReported_ = false;
  bool anyShowAllReport_ = false;
  long long frameNumber_ = 0;
  long long fileLine_ = 0;  // the line's number in the file it is read from
  std::optional<ArchiveStart> archiveStart_;
  struct stat logStat_ {};
  std::string day_;                    // of the daily files open now
  std::set<std::string> daysWritten_;  // daily files this run has written to
  std::string lastLineDay_;            // of the latest line with a time
  bool stallReported_[2] = {};
  bool mismatchReported_[2] = {};
  // Why a run found nothing: reports of ORVA-1 and ORVA-2 in lines that were
  // not accepted, reports in lines that --source-only left out, a log that
  // looks like UTF-16.
  long long otherReports_[2] = {};
  long long reportsFromOtherSources_ = 0;
  bool looksUtf16_ = false;
  // The line being read in pieces.
  struct LongLine {
    unsigned long long bytes = 0;
    std::string head;                     // its first kLongLineHead bytes
    std::string tail;                     // its last bytes so far, to find what spans two pieces
    bool named = false;                   // the designator stands in it
    unsigned long long reportAt = ~0ULL;  // where its first "T#" starts
    bool commaChecked = false;
    bool report = false;     // that "T#" starts a report
    std::string reportHead;  // the report's first kLongLineHead bytes
  };
  bool inLongLine_ = false;
  LongLine long_;
  TelemetryRecord scratch_;
  RunResult result_;
};

// What a run's side files are named after: the log's path, or inputName for
// standard input, moved into sideDir when that is not "". TlmPathFor and
// RawPathFor of it are the side files.
std::string SideFilesNamedAfter(const std::string& logPath, bool standardInput,
                                const std::string& sideDir, const std::string& inputName = "stdin");

// What a day's archive files are named after: DIR/YYYY-MM-DD, which gives
// DIR/YYYY-MM-DD.raw and .tlm.
std::string DailyFilesNamedAfter(const std::string& archiveDir, const std::string& day);
// The UTC day of a time, YYYY-MM-DD.
std::string UtcDay(std::chrono::system_clock::time_point time);

// The run's one notice about fields that held no number.
std::string NotCarriedText(long long fields);
// The run's one notice about the lines the station transmitted itself.
std::string TransmittedText(long long lines);

// Decodes one log. The run's end (what to show) is returned to the caller; all
// messages have gone through the observer by then.
RunResult DecodeLogFile(const std::string& logPath, const RunSettings& settings,
                        DecoderState& state, RunObserver& observer,
                        OutputFileFactory& files = DiskFiles());

}  // namespace orva

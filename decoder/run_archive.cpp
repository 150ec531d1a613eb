// The run's side of a live archive: taken up again after a restart, held
// through a full disk, kept as daily files.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "decode_run.h"
#include "line_fields.h"
#include "plural.h"

namespace orva {

// A full disk stops an archive only for a while: the user hears when it
// stopped, when it went on and what (if anything) was lost in between; and
// when an archive taken up again held lines other than the log's.
void DecodeSession::ReportArchiveHold() {
  const std::pair<SideFile*, const char*> files[] = {{&tlm_, "TLM"}, {&raw_, "RAW"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SideFile& file = *files[i].first;
    const std::string kind = files[i].second;
    if (file.replayMismatched() && !mismatchReported_[i]) {
      mismatchReported_[i] = true;
      observer_.Notice("The " + kind + " file " + file.path() +
                       " holds lines that are not the log's next ones; they are kept, and the "
                       "log's lines are added after them.\n");
    }
    if (file.stalled() && !stallReported_[i]) {
      stallReported_[i] = true;
      observer_.Message("The " + kind + " archive " + file.path() +
                        " stopped: " + file.errorText() +
                        "; its lines are held in memory (up to 64 MB) until there is room.\n");
    } else if (!file.stalled() && stallReported_[i] && !file.failed() && !file.losingLongLine()) {
      // (A long line left out while the disk was full is counted at its end:
      // the message waits for it.)
      stallReported_[i] = false;
      const long long lost = file.TakeDroppedLines();
      observer_.Message("The " + kind + " archive " + file.path() +
                        " resumed: the held lines were written" +
                        (lost == 0 ? std::string(", and no line was lost.\n")
                                   : "; " + Plural(lost, "line", "lines") +
                                         " that did not fit in memory were lost.\n"));
    }
  }
}

namespace {

std::size_t FileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

}  // namespace

std::string DecodeSession::Today() const {
  return UtcDay(settings_.clock ? settings_.clock() : std::chrono::system_clock::now());
}

std::string UtcDay(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
  return day;
}

std::string DecodeSession::DayOf(std::string_view line) {
  if (const std::string_view time = LineTime(line); !time.empty()) {
    if (const std::optional<UtcTime> utc = LogTimeToUtc(time, settings_.zone)) {
      lastLineDay_ =
          UtcDay(std::chrono::system_clock::time_point(std::chrono::seconds(utc->seconds)));
    }
  }
  return lastLineDay_.empty() ? Today() : lastLineDay_;
}

// Daily files change with the first line of another day: a follower catching
// up after a night down files each line under the day it was received.
bool DecodeSession::SwitchDayIfDue(const std::string& day) {
  if (day == day_) return false;
  for (SideFile* file : {&tlm_, &raw_}) {
    if (file->active()) daysWritten_.insert(day_);
    file->SyncToDisk();
    file->Finish();
  }
  ReportSideFileFailures();
  day_ = day;
  tlm_ = SideFile();
  raw_ = SideFile();
  // Files this run wrote before (a line of an earlier day coming late) go on
  // at their end; others may hold a line a follower cut off just after
  // midnight wrote past its record, which is compared rather than written
  // twice.
  archiveStart_ = ArchiveStart{true, 0, 0, day_};
  if (daysWritten_.contains(day_)) {
    const std::string files = DailyFilesNamedAfter(settings_.archiveDir, day_);
    archiveStart_->raw = FileSize(RawPathFor(files));
    archiveStart_->tlm = FileSize(TlmPathFor(files));
  }
  OpenSideFiles(DailyFilesNamedAfter(settings_.archiveDir, day_));
  tlmReported_ = tlm_.failed();
  rawReported_ = raw_.failed();
  stallReported_[0] = stallReported_[1] = false;
  mismatchReported_[0] = mismatchReported_[1] = false;
  return true;
}

void DecodeSession::ContinueNumbering(long long frame) {
  if (settings_.showAll || frame <= 0) return;
  state_.FrameCount = static_cast<int>(std::min<long long>(frame, kMaxFrames));
  frameNumber_ = frame;
}

void DecodeSession::StartFile(const std::string& path, long long linesBefore) {
  // An archive taken up after these lines: the chooser reads what it needs
  // of them (a station's definitions) itself.
  if (settings_.chooser != nullptr && linesBefore > fileLine_) {
    settings_.chooser->Skipped(path, linesBefore);
  }
  fileLine_ = linesBefore;
  observer_.ReadingFile(path);
}

bool DecodeSession::archiveSettled() const {
  if (inLongLine_ || !archiveOpen()) return false;
  for (const SideFile* file : {&tlm_, &raw_}) {
    if (file->holding() || file->replaying()) return false;
  }
  return true;
}

bool DecodeSession::archiveOpen() const {
  return (settings_.writeRaw || settings_.writeTlm) && (!settings_.writeRaw || raw_.active()) &&
         (!settings_.writeTlm || tlm_.active());
}

std::string DailyFilesNamedAfter(const std::string& archiveDir, const std::string& day) {
  return archiveDir + (archiveDir.ends_with('/') ? "" : "/") + day;
}

}  // namespace orva

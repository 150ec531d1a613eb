// The run's side of a live archive: taken up again after a restart, held
// through a full disk, kept as daily files.
#include <algorithm>
#include <chrono>
#include <ctime>

#include "decode_run.h"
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

// Daily files change at midnight UTC, with the first line received after it.
bool DecodeSession::SwitchDayIfDue() {
  const std::string today = Today();
  if (today == day_) return false;
  for (SideFile* file : {&tlm_, &raw_}) {
    file->SyncToDisk();
    file->Finish();
  }
  ReportSideFileFailures();
  day_ = today;
  tlm_ = SideFile();
  raw_ = SideFile();
  archiveStart_ = ArchiveStart{true, 0, 0, day_};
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

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "decoder/unique_fd.h"

namespace orva {

// Where a follower stood in its log when its archive last held every line
// decoded: the file it read (by device and inode, which a rotation keeps),
// the offset after the last line archived, that line's number in its file,
// the last frame number, and the bytes each side file held then (-1: not
// written), with daily files the day of those files.
struct ArchiveRecord {
  dev_t device = 0;
  ino_t inode = 0;
  long long offset = 0;
  bool afterCr = false;  // the last line ended in a CR whose LF may follow
  long long line = 0;
  long long frame = 0;
  long long raw = -1;
  long long tlm = -1;
  std::string day;  // daily files (YYYY-MM-DD): the day the sizes are of
  // The last bytes before `offset` (at most kLogTailBytes) by their length and
  // checksum: a log rewritten in place (copied over, truncated and refilled)
  // differs there even when it is as long as before. Length 0: not known.
  int tailLength = 0;
  std::uint32_t tailSum = 0;
};

inline constexpr int kLogTailBytes = 64;
struct LogTail {
  int length = 0;
  std::uint32_t sum = 0;
};
// The tail of the bytes of `fd` before `end`; length 0 when they cannot all be
// read (the file is shorter now).
LogTail ReadLogTail(int fd, long long end);
// Whether `fd` still holds the bytes the record's tail describes before its
// offset; true when the record knows no tail.
bool TailMatches(int fd, const ArchiveRecord& record);

// A small text file beside the side files (".pass.follow" for pass.raw and
// pass.tlm). It keeps two records: the one taken when the side files last went
// to the disk, which a power cut cannot leave ahead of them, and the latest
// one, which a killed follower leaves exact. Each record carries a checksum.
struct ArchiveState {
  std::optional<ArchiveRecord> synced;
  std::optional<ArchiveRecord> latest;
};

// The state's path for side files named after `namedAfter` (see
// SideFilesNamedAfter): pass.txt gives .pass.follow beside pass.raw.
std::string ArchiveStatePath(const std::string& namedAfter);
// The state of one set of side files: a follower writing only the RAW file
// keeps .pass.raw.follow, one writing only the TLM file .pass.tlm.follow, so
// that followers of one log with different side files keep records of their
// own.
std::string ArchiveStatePath(const std::string& namedAfter, bool raw, bool tlm);

enum class StateRead { Missing, Read, Corrupt };
// Reads the state; Corrupt when the file is there but holds no valid record
// (*why says what is wrong with it).
StateRead ReadArchiveState(const std::string& path, ArchiveState& state, std::string* why);

// The state on the disk, rewritten in place: it never grows, so a full disk
// does not stop it.
class ArchiveStateFile {
 public:
  // False with the reason in *why when the file cannot be made.
  bool Open(const std::string& path, std::string* why);
  bool valid() const { return fd_.valid(); }
  // Writes both records; with sync, has the disk keep them.
  bool Write(const ArchiveState& state, bool sync);
  const std::string& path() const { return path_; }

 private:
  UniqueFd fd_;
  std::string path_;
  std::string last_;  // what the file holds, to skip writing it again
};

}  // namespace orva

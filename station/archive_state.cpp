/*
 * Keeps a follower's two resume records in one text file of fixed size: a header line, then a
 * synced and a latest line, each ending in a checksum of the text before it. Write rebuilds the
 * whole text, pads it with blanks and puts it at offset 0, and it skips the write when the text
 * has not changed. ReadArchiveState checks the header and every record, keeping those that parse.
 * The tail helpers checksum up to 64 bytes before an offset.
 */
#include "archive_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "decoder/side_files.h"

namespace orva {
namespace {

constexpr const char* kFirstLine = "orva-decode follow state 1";
// Every state file is this long, padded with blanks: rewriting it in place
// needs no new block on the disk.
constexpr std::size_t kStateSize = 512;

// Bytes are taken as unsigned, so the sign of char never changes the sum; the same hash marks both
// record lines and log tails.
std::uint32_t Checksum(std::string_view text) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::string RecordLine(const char* name, const ArchiveRecord& r) {
  char text[256];
  // An empty day is written as "-" so that sscanf always finds a word there; the day keeps at most
  // 15 characters.
  std::snprintf(text, sizeof text,
                "%s dev=%llu ino=%llu offset=%lld cr=%d line=%lld frame=%lld raw=%lld tlm=%lld "
                "day=%s tail=%d:%08" PRIx32,
                name, static_cast<unsigned long long>(r.device),
                static_cast<unsigned long long>(r.inode), r.offset, r.afterCr ? 1 : 0, r.line,
                r.frame, r.raw, r.tlm, r.day.empty() ? "-" : r.day.substr(0, 15).c_str(),
                r.tailLength, r.tailSum);
  char sum[32];
  std::snprintf(sum, sizeof sum, " sum=%08" PRIx32, Checksum(text));
  return std::string(text) + sum + "\n";
}

std::optional<ArchiveRecord> ParseRecord(const std::string& line, const char* name) {
  const std::size_t sumAt = line.rfind(" sum=");
  if (sumAt == std::string::npos) return std::nullopt;
  char sum[32];
  std::snprintf(sum, sizeof sum, "%08" PRIx32, Checksum(std::string_view(line).substr(0, sumAt)));
  // A changed byte before " sum=", or anything other than exactly the eight digits after it,
  // rejects the record.
  if (line.substr(sumAt + 5) != sum) return std::nullopt;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  int cr = 0;
  ArchiveRecord r;
  char word[16] = {};
  char day[16] = {};
  int end = 0;
  // %n is not counted, so all ten fields must be read. A wrong name or a negative offset, line or
  // frame also rejects the line, while raw and tlm may be −1.
  if (std::sscanf(line.c_str(),
                  "%15s dev=%llu ino=%llu offset=%lld cr=%d line=%lld frame=%lld raw=%lld "
                  "tlm=%lld day=%15s%n",
                  word, &device, &inode, &r.offset, &cr, &r.line, &r.frame, &r.raw, &r.tlm, day,
                  &end) != 10 ||
      std::strcmp(word, name) != 0 || r.offset < 0 || r.line < 0 || r.frame < 0) {
    return std::nullopt;
  }
  // A record written before tails were kept has none: it is taken up unchecked.
  unsigned tailSum = 0;
  // A tail length outside 0 to 64, or beyond the offset, is dropped the same way, and a length of
  // 0 makes TailMatches accept the record.
  if (std::sscanf(line.c_str() + end, " tail=%d:%x", &r.tailLength, &tailSum) == 2 &&
      r.tailLength >= 0 && r.tailLength <= kLogTailBytes && r.tailLength <= r.offset) {
    r.tailSum = tailSum;
  } else {
    r.tailLength = 0;
  }
  r.device = static_cast<dev_t>(device);
  r.inode = static_cast<ino_t>(inode);
  r.afterCr = cr != 0;
  if (std::strcmp(day, "-") != 0) r.day = day;
  return r;
}

}  // namespace

std::string ArchiveStatePath(const std::string& namedAfter) {
  return ArchiveStatePath(namedAfter, true, true);
}

std::string ArchiveStatePath(const std::string& namedAfter, bool raw, bool tlm) {
  const std::string base = SideFilePath(namedAfter, raw == tlm ? ".follow"
                                                    : raw      ? ".raw.follow"
                                                               : ".tlm.follow");
  const std::size_t slash = base.rfind('/');
  // The file is hidden: dir/x.follow becomes dir/.x.follow, and x.follow becomes .x.follow.
  return slash == std::string::npos ? "." + base
                                    : base.substr(0, slash + 1) + "." + base.substr(slash + 1);
}

LogTail ReadLogTail(int fd, long long end) {
  // This reads up to 64 bytes that end at end, so end = 10 reads bytes 0 to 9. pread leaves the
  // file offset where the reader keeps it.
  const int length = static_cast<int>(std::min<long long>(end, kLogTailBytes));
  char bytes[kLogTailBytes];
  ssize_t n = -1;
  do {
    n = ::pread(fd, bytes, static_cast<std::size_t>(length), static_cast<off_t>(end - length));
  } while (n < 0 && errno == EINTR);
  if (n != length) return {};
  return {length, Checksum(std::string_view(bytes, static_cast<std::size_t>(length)))};
}

bool TailMatches(int fd, const ArchiveRecord& record) {
  if (record.tailLength == 0) return true;
  const LogTail tail = ReadLogTail(fd, record.offset);
  return tail.length == record.tailLength && tail.sum == record.tailSum;
}

StateRead ReadArchiveState(const std::string& path, ArchiveState& state, std::string* why) {
  // The state is cleared first, so a failed read leaves no records from before.
  state = {};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Only a file that is not there counts as Missing; any other failure to open is Corrupt, with
    // the system's reason.
    if (errno == ENOENT) return StateRead::Missing;
    *why = std::strerror(errno);
    return StateRead::Corrupt;
  }
  std::string line;
  if (!std::getline(in, line) || line != kFirstLine) {
    *why = "it is not a follower's state";
    return StateRead::Corrupt;
  }
  // Other lines, the blank padding among them, are skipped, and a later line of the same name
  // replaces the earlier one.
  while (std::getline(in, line)) {
    if (line.starts_with("synced ")) state.synced = ParseRecord(line, "synced");
    if (line.starts_with("latest ")) state.latest = ParseRecord(line, "latest");
  }
  if (!state.synced && !state.latest) {
    *why = "it holds no valid record";
    return StateRead::Corrupt;
  }
  return StateRead::Read;
}

bool ArchiveStateFile::Open(const std::string& path, std::string* why) {
  path_ = path;
  // Without O_TRUNC the old content stays until the first Write; O_NOFOLLOW refuses a symbolic
  // link at path.
  fd_.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
  if (!fd_.valid()) {
    *why = std::strerror(errno);
    return false;
  }
  last_.clear();
  return true;
}

bool ArchiveStateFile::Write(const ArchiveState& state, bool sync) {
  if (!fd_.valid()) return false;
  std::string text = std::string(kFirstLine) + "\n";
  if (state.synced) text += RecordLine("synced", *state.synced);
  if (state.latest) text += RecordLine("latest", *state.latest);
  // Blanks fill the text to 511 characters before the final newline, so the padding ends as a line
  // of its own, which the reader skips.
  text.resize(kStateSize - 1, ' ');
  text += '\n';
  if (text != last_) {
    if (::pwrite(fd_.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
      // last_ is cleared after a failed write, so the next call writes again instead of trusting
      // what may be half written.
      last_.clear();
      return false;
    }
    last_ = text;
  }
  // With sync, fdatasync runs even when the write was skipped.
  return !sync || ::fdatasync(fd_.get()) == 0;
}

}  // namespace orva

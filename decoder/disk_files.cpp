// Side files on the disk: the lock beside each, the file that replaces an
// earlier one when its run completes, the archive written through.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "side_files.h"
#include "unique_fd.h"

namespace orva {
namespace {

std::string Describe(int error) {
  // A file-size limit (ulimit -f) acts like a full disk; its own text would
  // leave the user guessing which file was too large for what.
  if (error == EFBIG) return "File too large (the file-size limit was reached)";
  return std::strerror(error);
}

std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the lock of a side file; the descriptor of its lock file, or -1 with
// the reason in *error. The lock file is removed by the run that holds it when
// it is done, so a run that opened it just before checks, once locked, that
// the name still leads to the file it locked, and otherwise starts again.
int TakeLock(const std::string& lockPath, std::string* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Only the run's own user needs it, whatever the umask.
    const int fd = ::open(lockPath.c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
      *error = "its lock file " + lockPath + " cannot be opened: " + Describe(errno);
      return -1;
    }
    if (::fchmod(fd, 0600) != 0) {
      // Someone else's lock file: it may stay as its owner made it.
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      *error = "its lock file " + lockPath + " is not a regular file";
      return -1;
    }
    int failure = 0;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) {
        failure = errno;
        break;
      }
    }
    if (failure == EWOULDBLOCK) {
      ::close(fd);
      *error = kSideFileLocked;
      return -1;
    }
    // A file system without locks (some network mounts) still gets its file.
    if (failure != 0 && failure != ENOLCK && failure != EOPNOTSUPP) {
      ::close(fd);
      *error = Describe(failure);
      return -1;
    }
    struct stat named {};
    if (::lstat(lockPath.c_str(), &named) == 0 && SameInode(named, held)) return fd;
    ::close(fd);
  }
  *error = kSideFileLocked;
  return -1;
}

// Bytes into one open file. `bytes` is always whole lines.
class FileWriter : public OutputFile {
 public:
  FileWriter(int fd, bool cutToWholeLines, std::size_t size = 0)
      : fd_(fd), cutToWholeLines_(cutToWholeLines), size_(size) {}

  // When the disk refuses part of the bytes, a file that is written through is
  // cut back to its last complete line so no half line is left behind.
  bool Write(std::string_view bytes) override {
    std::size_t done = 0;
    kept_ = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      error_ = n < 0 ? errno : ENOSPC;
      if (cutToWholeLines_) {
        const std::size_t lineEnd = bytes.substr(0, done).rfind('\n');
        const std::size_t keep = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
        if (::ftruncate(fd_.get(), static_cast<off_t>(size_ + keep)) == 0 &&
            ::lseek(fd_.get(), static_cast<off_t>(size_ + keep), SEEK_SET) >= 0) {
          kept_ = keep;
          size_ += keep;
        }
      }
      return false;
    }
    size_ += bytes.size();
    return true;
  }

  bool Sync() override {
    // EINVAL: a device such as /dev/null has nothing to keep.
    if (::fdatasync(fd_.get()) == 0 || errno == EINVAL) return true;
    error_ = errno;
    return false;
  }

  bool Close() override {
    if (::close(fd_.Release()) != 0) {
      error_ = errno;
      return false;
    }
    return true;
  }

  bool Truncate(std::size_t size) override {
    if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0 ||
        ::lseek(fd_.get(), static_cast<off_t>(size), SEEK_SET) < 0) {
      error_ = errno;
      return false;
    }
    size_ = size;
    return true;
  }

  long long ReadAt(std::size_t offset, char* data, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::pread(fd_.get(), data, size, static_cast<off_t>(offset));
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  std::size_t size() const override { return size_; }
  std::size_t keptOfLastWrite() const override { return kept_; }
  int errorCode() const override { return error_; }
  std::string errorText() const override { return Describe(error_); }

 protected:
  void SetError(int error) { error_ = error; }

 private:
  UniqueFd fd_;
  bool cutToWholeLines_;
  std::size_t size_ = 0;
  std::size_t kept_ = 0;
  int error_ = 0;
};

// The lock of a side file, held while its run writes and released (its lock
// file removed) at the end.
class Lock {
 public:
  Lock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~Lock() { Release(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  void Release() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
  }
  void Disown() { fd_ = -1; }

 private:
  int fd_;
  std::string path_;
};

// A side file written under a temporary name and renamed over the old one
// when complete.
class ReplacingFile final : public FileWriter {
 public:
  ReplacingFile(int fd, std::string tempPath, std::string path, int lockFd, std::string lockPath)
      : FileWriter(fd, false),
        tempPath_(std::move(tempPath)),
        path_(std::move(path)),
        lock_(lockFd, std::move(lockPath)) {}
  ~ReplacingFile() override { Discard(); }

  bool Close() override {
    if (done_) return true;
    done_ = true;
    // On the disk before it takes the old file's place: after a power cut the
    // name holds the old file or the whole new one, never an empty one.
    if (!Sync() || !FileWriter::Close()) {
      ::unlink(tempPath_.c_str());
      lock_.Release();
      return false;
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
      SetError(errno);
      ::unlink(tempPath_.c_str());
      lock_.Release();
      return false;
    }
    lock_.Release();
    return true;
  }

  void Discard() override {
    if (done_) return;
    done_ = true;
    ::unlink(tempPath_.c_str());
    lock_.Release();
  }

 private:
  std::string tempPath_;
  std::string path_;
  Lock lock_;
  bool done_ = false;
};

// A live archive, written through under its own name.
class ArchiveFile final : public FileWriter {
 public:
  ArchiveFile(int fd, std::size_t size, int lockFd, std::string lockPath, std::string note)
      : FileWriter(fd, true, size), lock_(lockFd, std::move(lockPath)), note_(std::move(note)) {}
  bool Close() override {
    const bool closed = FileWriter::Close();
    lock_.Release();
    return closed;
  }
  bool writesThrough() const override { return true; }
  std::string note() const override { return note_; }

 private:
  Lock lock_;
  std::string note_;
};

// A device such as /dev/null: no length, no lock, nothing to replace.
class DeviceFile final : public FileWriter {
 public:
  explicit DeviceFile(int fd) : FileWriter(fd, false) {}
  bool writesThrough() const override { return true; }
};

// What stands under a side file's name decides how it is written. A symbolic
// link is never written through: it may lead anywhere, to a file the user
// keeps elsewhere or to nothing yet. Only a link to a device (a station's
// pass.raw -> /dev/null) is used, as the device itself.
enum class Standing { Nothing, Regular, Device, Refused };

Standing Inspect(const std::string& path, struct stat& info, std::string* error) {
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return Standing::Nothing;
    *error = Describe(errno);
    return Standing::Refused;
  }
  if (S_ISLNK(info.st_mode)) {
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && S_ISCHR(target.st_mode)) return Standing::Device;
    *error = "it is a symbolic link, which a run never writes through";
    return Standing::Refused;
  }
  if (S_ISREG(info.st_mode)) return Standing::Regular;
  if (S_ISCHR(info.st_mode)) return Standing::Device;
  if (S_ISDIR(info.st_mode)) {
    *error = std::strerror(EISDIR);
  } else if (S_ISFIFO(info.st_mode)) {
    *error = "it is a named pipe, not a regular file";
  } else {
    *error = "it is not a regular file";
  }
  return Standing::Refused;
}

std::unique_ptr<OutputFile> OpenDevice(const std::string& path, std::string* error) {
  // Non-blocking: a device that is not ready refuses the write rather than
  // holding the run where no stop signal is heard.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = Describe(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
    ::close(fd);
    *error = "it is not a regular file";
    return nullptr;
  }
  return std::make_unique<DeviceFile>(fd);
}

// A fresh file beside `path` that nobody else can have opened.
int CreateTemporary(const std::string& path, std::string& tempPath) {
  static unsigned counter = 0;
  const std::string stem = FolderPart(path) + "." + NamePart(path) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto clock = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[32];
    std::snprintf(
        suffix, sizeof suffix, "%06llx",
        (clock ^ (static_cast<unsigned long long>(::getpid()) << 20) ^ ++counter) & 0xFFFFFFULL);
    tempPath = stem + suffix;
    const int fd = ::open(tempPath.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Where an earlier archive goes when a follower starts afresh: beside it,
// named after the time it was set aside, never over another file.
std::string AsidePath(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string stem = path + ".before-" + stamp;
  std::string aside = stem;
  struct stat info {};
  for (int n = 2; ::lstat(aside.c_str(), &info) == 0; ++n) aside = stem + "-" + std::to_string(n);
  return aside;
}

enum class Kind { Replacing, Archive, FreshArchive };

class DiskFileFactory final : public OutputFileFactory {
 public:
  explicit DiskFileFactory(Kind kind) : kind_(kind) {}

  std::unique_ptr<OutputFile> Create(const std::string& path, std::string* error) override {
    struct stat old {};
    const Standing standing = Inspect(path, old, error);
    if (standing == Standing::Refused) return nullptr;
    if (standing == Standing::Device) return OpenDevice(path, error);

    // The run's file takes the old one's place by a rename, which needs only
    // the folder's permission: a file the user could not have written in place
    // (made read-only, or another user's) is refused instead of replaced.
    if (standing == Standing::Regular &&
        ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      *error = Describe(errno) + " (the file is not writable, and a run never replaces a file " +
               "it could not write)";
      return nullptr;
    }
    const std::string lockPath = SideFileLockPath(path);
    const int lockFd = TakeLock(lockPath, error);
    if (lockFd < 0) return nullptr;
    Lock lock(lockFd, lockPath);
    if (kind_ == Kind::Replacing) {
      return OpenReplacing(path, standing == Standing::Regular ? &old : nullptr, lockFd, lockPath,
                           lock, error);
    }
    std::string note;
    // Only once locked: no other run is writing the file that is set aside.
    if (kind_ == Kind::FreshArchive && standing == Standing::Regular && old.st_size > 0) {
      const std::string aside = AsidePath(path);
      if (::rename(path.c_str(), aside.c_str()) != 0) {
        *error = "it could not be set aside as " + aside + ": " + Describe(errno);
        return nullptr;
      }
      note = "The earlier " + path + " was kept as " + aside + ".\n";
    }
    return OpenArchive(path, lockFd, lockPath, lock, std::move(note), error);
  }

 private:
  static std::unique_ptr<OutputFile> OpenReplacing(const std::string& path, const struct stat* old,
                                                   int lockFd, const std::string& lockPath,
                                                   Lock& lock, std::string* error) {
    std::string tempPath;
    const int fd = CreateTemporary(path, tempPath);
    if (fd < 0) {
      *error = Describe(errno);
      return nullptr;
    }
    // The new file takes the old one's place, and its permissions with it.
    if (old != nullptr) {
      if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
        // Only root may give a file away; the file is then the user's own.
      }
      ::fchmod(fd, old->st_mode & 07777);
    }
    auto file = std::make_unique<ReplacingFile>(fd, tempPath, path, lockFd, lockPath);
    lock.Disown();  // the file holds it now
    return file;
  }

  // Never emptied: what an earlier follower archived stays, and the new lines
  // go after it.
  static std::unique_ptr<OutputFile> OpenArchive(const std::string& path, int lockFd,
                                                 const std::string& lockPath, Lock& lock,
                                                 std::string note, std::string* error) {
    const int fd = ::open(path.c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      *error = errno == ELOOP ? "it is a symbolic link, which a run never writes through"
                              : Describe(errno);
      return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      *error = "it is not a regular file";
      return nullptr;
    }
    if (::lseek(fd, 0, SEEK_END) < 0) {
      *error = Describe(errno);
      ::close(fd);
      return nullptr;
    }
    auto file = std::make_unique<ArchiveFile>(fd, static_cast<std::size_t>(info.st_size), lockFd,
                                              lockPath, std::move(note));
    lock.Disown();
    return file;
  }

  Kind kind_;
};

}  // namespace

std::string SideFileLockPath(std::string_view path) {
  const std::string whole(path);
  return FolderPart(whole) + "." + NamePart(whole) + ".lock";
}

OutputFileFactory& DiskFiles() {
  static DiskFileFactory factory(Kind::Replacing);
  return factory;
}

OutputFileFactory& ArchiveFiles() {
  static DiskFileFactory factory(Kind::Archive);
  return factory;
}

OutputFileFactory& FreshArchiveFiles() {
  static DiskFileFactory factory(Kind::FreshArchive);
  return factory;
}

}  // namespace orva

#include "side_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "about.h"
#include "unique_fd.h"

namespace orva {

std::string TlmHeaderLine1() {
  return std::string(about::kTitle) + "   " + about::kAuthorCredit;
}

namespace {

// Big enough that a run makes few system calls, small enough to stay out of
// the way of memory use.
constexpr std::size_t kFlushSize = 64 * 1024;

class DiskFile final : public OutputFile {
 public:
  explicit DiskFile(UniqueFd fd) : fd_(std::move(fd)) {}

  // `bytes` is always whole lines. When the disk refuses part of them, the file
  // is cut back to the last complete line so no half line is left behind.
  bool Write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      error_ = n < 0 ? errno : ENOSPC;
      const std::size_t lineEnd = bytes.substr(0, done).rfind('\n');
      const std::size_t keep = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
      if (::ftruncate(fd_.get(), static_cast<off_t>(size_ + keep)) != 0) {
        // Nothing more can be done; the message already names the failure.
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

  std::string errorText() const override { return std::strerror(error_); }

 private:
  UniqueFd fd_;
  std::size_t size_ = 0;
  int error_ = 0;
};

class DiskFileFactory final : public OutputFileFactory {
 public:
  std::unique_ptr<OutputFile> Create(const std::string& path, std::string* error) override {
    // Not truncated on opening: a file another run is writing must be left
    // exactly as it is, so it is emptied only once its lock is held.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) {
      *error = std::strerror(errno);
      return nullptr;
    }
    // A device (/dev/null) has no length and nothing to mix up: used as it is.
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && !S_ISREG(info.st_mode)) {
      return std::make_unique<DiskFile>(std::move(fd));
    }
    int failure = 0;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) {
        failure = errno;
        break;
      }
    }
    if (failure == EWOULDBLOCK) {
      *error = kSideFileLocked;
      return nullptr;
    }
    // A file system without locks (some network mounts) still gets its file.
    if (failure == 0 || failure == ENOLCK || failure == EOPNOTSUPP) {
      if (::ftruncate(fd.get(), 0) == 0) return std::make_unique<DiskFile>(std::move(fd));
      failure = errno;
    }
    *error = std::strerror(failure);
    return nullptr;
  }
};

}  // namespace

std::string SideFilePath(std::string_view logPath, std::string_view extension) {
  const std::size_t slash = logPath.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = logPath.find('.', nameStart);
  std::string path(logPath.substr(0, dot));
  path += extension;
  return path;
}

OutputFileFactory& DiskFiles() {
  static DiskFileFactory factory;
  return factory;
}

bool SideFile::Open(OutputFileFactory& files, const std::string& path) {
  path_ = path;
  std::string why;
  file_ = files.Create(path, &why);
  if (!file_) Fail(why);
  return file_ != nullptr;
}

void SideFile::AppendLine(std::string_view line) {
  if (!file_) return;
  pending_.append(line);
  pending_.append("\r\n");
  if (pending_.size() >= kFlushSize) WriteThrough();
}

void SideFile::WriteThrough() {
  if (!file_ || pending_.empty()) return;
  if (!file_->Write(pending_)) {
    Fail(file_->errorText());
    return;
  }
  pending_.clear();
  unsynced_ = true;
}

void SideFile::SyncToDisk() {
  WriteThrough();
  if (!file_ || !unsynced_) return;
  unsynced_ = false;
  if (!file_->Sync()) Fail(file_->errorText());
}

bool SideFile::Finish() {
  if (file_) {
    if (!pending_.empty() && !file_->Write(pending_)) {
      Fail(file_->errorText());
    } else if (!file_->Close()) {
      Fail(file_->errorText());
    }
    pending_.clear();
    file_.reset();
  }
  return !failed_;
}

void SideFile::Fail(std::string why) {
  error_ = std::move(why);
  failed_ = true;
  file_.reset();
  pending_.clear();
}

}  // namespace orva

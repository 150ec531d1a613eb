/*
 * Turns a path from the window back into the bytes the file system holds. Each part whose stray
 * bytes became U+FFFD is matched against the entries of its folder. It also checks for regular
 * files through stat.
 */
#include "native_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringList>

namespace orva {
namespace {

// lstat, so a symbolic link counts as existing even when it points nowhere.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The one entry of `folder` whose name reads as `shown`, or "" when there is
// none or more than one.
std::string EntryShownAs(const std::string& folder, const QString& shown) {
  // An empty folder stands for the current one, for the first part of a relative path.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (QFile::decodeName(entry->d_name) == shown) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(dir);
  // Different stray bytes all decode to U+FFFD, so two entries can read the same; then no choice
  // is made.
  return matches == 1 ? found : std::string();
}

}  // namespace

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string NativePath(const QString& path) {
  const QByteArray encoded = QFile::encodeName(path);
  std::string plain(encoded.constData(), static_cast<std::size_t>(encoded.size()));
  if (!path.contains(QChar::ReplacementCharacter) || Exists(plain)) return plain;

  const QStringList parts = path.split(QLatin1Char('/'));
  std::string resolved;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) resolved += '/';
    const QString& part = parts[i];
    const QByteArray bytes = QFile::encodeName(part);
    std::string name(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // A part is looked up only when it holds U+FFFD and its encoded bytes name nothing under what
    // is resolved so far.
    if (part.contains(QChar::ReplacementCharacter) && !Exists(resolved + name)) {
      const std::string entry = EntryShownAs(resolved, part);
      if (entry.empty()) return plain;
      name = entry;
    }
    resolved += name;
  }
  return resolved;
}

}  // namespace orva

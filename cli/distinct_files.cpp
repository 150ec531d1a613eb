#include "distinct_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orva {
namespace {

struct Role {
  std::string name;  // as the message names it
  bool log = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// Only regular files can be mixed up: a terminal, a pipe or /dev/null may
// stand for several of them at once.
void AddIfFile(std::vector<Role>& roles, std::string name, bool log, const struct stat& info) {
  if (S_ISREG(info.st_mode)) roles.push_back({std::move(name), log, info.st_dev, info.st_ino});
}

void AddPath(std::vector<Role>& roles, std::string name, bool log, const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) AddIfFile(roles, std::move(name), log, info);
}

}  // namespace

std::string SameFileUnderTwoNames(const DecodeOptions& options, int stdoutFd) {
  std::vector<Role> roles;
  struct stat info {};
  if (::fstat(stdoutFd, &info) == 0) AddIfFile(roles, "standard output", false, info);
  const RunSettings& settings = options.settings;
  for (const std::string& log : options.logs) {
    const bool standardInput = log == kStandardInput;
    if (standardInput) {
      // A TNC's feed takes standard input's place: what stands there is not read.
      if (!options.fromTnc && ::fstat(STDIN_FILENO, &info) == 0) {
        AddIfFile(roles, "standard input", true, info);
      }
    } else {
      AddPath(roles, "the log " + log, true, log);
    }
    const std::string base =
        SideFilesNamedAfter(log, standardInput, settings.sideDir, settings.inputName);
    if (settings.writeTlm)
      AddPath(roles, "the TLM file " + TlmPathFor(base), false, TlmPathFor(base));
    if (settings.writeRaw)
      AddPath(roles, "the RAW file " + RawPathFor(base), false, RawPathFor(base));
  }
  for (std::size_t i = 0; i < roles.size(); ++i) {
    for (std::size_t j = i + 1; j < roles.size(); ++j) {
      // A log named twice is only read twice.
      if (roles[i].log && roles[j].log) continue;
      if (roles[i].device == roles[j].device && roles[i].inode == roles[j].inode) {
        return roles[i].name + " and " + roles[j].name +
               " are the same file; standard output, the logs and the side files must each be a "
               "file of its own";
      }
    }
  }
  return {};
}

}  // namespace orva

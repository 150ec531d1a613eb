#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>

#include "cli/decode_command.h"
#include "cli/exit_status.h"
#include "cli/messages.h"

namespace {

// A script or service may start the tool with standard input, output or error
// closed. The first file the run opens would then take that number, and rows
// meant for stdout would land in a side file. Each closed one is held by
// /dev/null opened for reading only, so writing to it still fails as before.
void HoldClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd itself: those below it are open by now.
    ::open("/dev/null", O_RDONLY);
  }
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  // A file-size limit (ulimit -f) then refuses the write that passes it, which
  // the run reports as it does a full disk, instead of killing the process
  // half-way through a line.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader of the rows that goes away (`| head`) makes the next write fail
  // with EPIPE instead of killing the run: the rows stop, the side files are
  // still completed, and the run ends with one message and status 4.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return orva::RunDecodeCommand(argc, argv, stdout, stderr);
  } catch (const std::bad_alloc&) {
    // The side files in the making are given up on the way here; the earlier
    // ones were never touched.
    orva::PrintOwnMessage(stderr, "out of memory; side files were left as they were");
    return orva::kExitSideFile;
  }
}

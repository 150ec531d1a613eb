#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/decode_command.h"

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
  return orva::RunDecodeCommand(argc, argv, stdout, stderr);
}

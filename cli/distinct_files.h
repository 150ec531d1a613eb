#pragma once

#include <string>

#include "decode_options.h"

namespace orva {

// Standard output, every log and every side file of one call must be files of
// their own: rows written into a side file, or a side file written over a log
// that is still to be read, lose data under any name. Files are compared by
// device and inode, so a hard link or a symbolic link is found as well. The
// usage error to give, or "" when they are all distinct.
std::string SameFileUnderTwoNames(const DecodeOptions& options, int stdoutFd);

}  // namespace orva

#pragma once

#include <QString>
#include <string>

namespace orva {

// The bytes of a file's name as the file system holds them. A name that is not
// valid UTF-8 reaches the window (from the command line or the file dialog)
// with U+FFFD in place of each stray byte, which names no file; each such
// part of the path is looked up among the entries of its folder instead. A
// path that matches no entry, or several, is returned as QFile::encodeName
// gives it, and opening it then says why.
std::string NativePath(const QString& path);

// Whether a regular file stands under the name (a symbolic link is followed);
// looking costs no wait, whatever stands there.
bool IsRegularFile(const std::string& path);

}  // namespace orva

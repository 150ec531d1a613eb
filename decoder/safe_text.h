#pragma once

#include <string>
#include <string_view>

namespace orva {

// Log bytes are whatever the receiver wrote: UTF-8, Latin-1 or noise from the
// air. These turn them into text for people and tools.

bool IsValidUtf8(std::string_view bytes);

// The bytes themselves when they are valid UTF-8, otherwise each byte read as
// Latin-1.
std::string Utf8OrLatin1(std::string_view bytes);

// Text that is safe to show on a terminal or in a spreadsheet: read as
// Utf8OrLatin1, then every control character other than TAB (C0, DEL, C1)
// becomes U+FFFD, so that no escape sequence sent over the air ever reaches a
// terminal. Plain printable ASCII is appended without any conversion.
void AppendSafeText(std::string& out, std::string_view bytes);
std::string SafeText(std::string_view bytes);

// True when AppendSafeText would append the bytes unchanged.
bool IsPlainText(std::string_view bytes);

}  // namespace orva

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kiss_decoder.h"

namespace orva {

// An AX.25 UI frame (without its FCS, as a KISS TNC hands it over) in the
// text form receivers log and the decoder reads: "SRC-SSID>DEST,DIGI*,DIGI:info",
// the "*" after the last digipeater that has repeated it. The info's CR, LF
// and NUL bytes are written "<0x0d>", "<0x0a>", "<0x00>" as Dire Wolf does,
// so that a packet stays one line. Appends to `out`; on failure leaves it as
// it was and says why.
std::optional<FrameSkip> Ax25ToTnc2(std::string_view frame, std::string& out);

}  // namespace orva

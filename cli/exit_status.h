#pragma once

namespace orva {

// orva-decode's exit statuses.
inline constexpr int kExitRows = 0;          // rows printed (or a summary, or --follow ended)
inline constexpr int kExitNoRows = 1;        // no frame found
inline constexpr int kExitUsage = 2;         // usage error, or a log that cannot be read
inline constexpr int kExitSideFile = 3;      // a side file asked for is incomplete
inline constexpr int kExitOutputFailed = 4;  // standard output could not be written

}  // namespace orva

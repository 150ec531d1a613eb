#pragma once

// The program's own texts, in one place: the Info dialog and the TLM header use them.
namespace orva::about {

inline constexpr const char* kTitle = "ORVA Telemetry Decoder";
inline constexpr const char* kVersion = "1.7";
inline constexpr const char* kVersionDate = "Dec 15, 2007";
inline constexpr const char* kAuthorCredit = "by the ORVA ground team";
inline constexpr const char* kCopyright = "(c) 2007-2026 the ORVA ground team";
inline constexpr const char* kHomepage = "https://orva-telemetry.example.org";
inline constexpr const char* kEmail = "ground-team@orva-telemetry.example.org";

}  // namespace orva::about

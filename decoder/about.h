#pragma once

// The program's own texts, in one place: the Info dialog and the TLM header use them.
namespace orva::about {

inline constexpr const char* kTitle = "ORVA Telemetry Decoder";
inline constexpr const char* kVersion = "1.7";
inline constexpr const char* kVersionDate = "Dec 15, 2007";
// The Info dialog shows the texts below in fixed boxes: 49 pixels wide for the credit, 201 for
// the copyright line, 121 for each address. Longer texts would be cut.
inline constexpr const char* kAuthorCredit = "by ORVA";
inline constexpr const char* kCopyright = "(c) 2007-2026 the ORVA ground team";
inline constexpr const char* kHomepage = "www.orva.example.org";
inline constexpr const char* kEmail = "info@orva.example.org";

}  // namespace orva::about

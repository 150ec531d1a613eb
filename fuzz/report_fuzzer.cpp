// The report test and storing a report, over one arbitrary line.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "decoder/report_parser.h"
#include "reference.h"

namespace {

// Values no formula gives for a short field, so a stray write shows.
orva::TelemetryRecord OldSlot() {
  orva::TelemetryRecord slot;
  slot.Report = "old report";
  slot.StatusBits = "old bits";
  for (int i = 0; i < orva::kChannelCount; ++i) slot.Values[i] = -1000.25 - i;
  slot.written = 0b10100000000000000101;
  return slot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::size_t position = orva::FindReport(line);
  FUZZ_CHECK(position == orva::fuzz::ReferenceFindReport(line));

  // A line without a report is still a report text to the storing step, which
  // knows nothing of "T#".
  const std::string_view report = position > 0 ? line.substr(position - 1) : line;
  if (position > 0) FUZZ_CHECK(report.substr(0, 2) == "T#" && report[5] == ',');

  orva::TelemetryRecord slot = OldSlot();
  orva::fuzz::ReferenceSlot expected;
  expected.report = slot.Report;
  expected.statusBits = slot.StatusBits;
  for (int i = 0; i < orva::kChannelCount; ++i) expected.values[i] = slot.Values[i];
  const int notCarried = orva::fuzz::ReferenceStore(report, expected);

  FUZZ_CHECK(orva::StoreReport(report, slot) == notCarried);
  FUZZ_CHECK(slot.Report == report);
  FUZZ_CHECK(slot.Report == expected.report);
  FUZZ_CHECK(slot.StatusBits == expected.statusBits);
  for (int i = 0; i < orva::kChannelCount; ++i) {
    FUZZ_CHECK(orva::fuzz::SameValue(slot.Values[i], expected.values[i]));
  }
  FUZZ_CHECK(slot.written == (OldSlot().written | expected.written));
  return 0;
}

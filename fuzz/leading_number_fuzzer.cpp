// The leading-number rule over one arbitrary field.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "decoder/report_parser.h"
#include "reference.h"

// Checks the decoder's leading-number and field-number readers against the reference over one
// arbitrary field. The leading value must match bit for bit, and any two NaNs count as equal. A
// mismatch is printed with both values before the abort. FieldNumber must hold a value exactly
// when the reference finds a number, and it must be that same value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view field(reinterpret_cast<const char*>(data), size);
  const double value = orva::LeadingNumber(field);
  const double expected = orva::fuzz::ReferenceLeadingNumber(field);
  if (!orva::fuzz::SameValue(value, expected)) {
    std::fprintf(stderr, "LeadingNumber gave %.17g, expected %.17g\n", value, expected);
  }
  FUZZ_CHECK(orva::fuzz::SameValue(value, expected));
  double number = 0;
  const bool holdsNumber = orva::fuzz::ReferenceFieldNumber(field, &number);
  FUZZ_CHECK(orva::FieldNumber(field).has_value() == holdsNumber);
  if (holdsNumber) FUZZ_CHECK(orva::fuzz::SameValue(*orva::FieldNumber(field), number));
  return 0;
}

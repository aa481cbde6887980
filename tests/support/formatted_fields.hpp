// Formatted fields read by the rules the record formats were first written
// against: "%lx", "%2x", "%l4x", "%4lx", "%6lx", "%8lx", "%1d" and sequences
// of them ("%1d%2x%8lx").  The tools read their fields with faster, narrower
// code; this general reader is what that code is checked against.
//
// Each conversion skips white space, takes one optional "+" or "-" (which
// counts toward the width), then for a hex field skips a "0x"/"0X" standing
// directly before a digit (which does not count), then takes digits until
// the width is used up or a non-digit comes.  The value is built in 32 bits;
// with "l" it is kept as 32 bits, without as 16.  A field that takes no
// digit is not read and ends the read.  It is not sscanf: the rules are
// exactly these on every host.
#ifndef KIT_TEST_FORMATTED_FIELDS_HPP
#define KIT_TEST_FORMATTED_FIELDS_HPP

#include <cstdint>
#include <span>
#include <string_view>

namespace kit::testing {

// Reads the fields of format from text into values (one per conversion,
// 16-bit fields sign-extended from their low 16 bits).  Returns the number
// of fields read, or -1 when the text ends before any field is read.
int read_fields(std::string_view text, std::string_view format, std::span<std::int32_t> values);

}  // namespace kit::testing

#endif

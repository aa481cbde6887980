// The option arguments' number: one hexadecimal field, read by the same
// rules on every host (it is not strtol, whose base prefixes, overflow and
// locale differ).
#ifndef KIT_OPTION_READER_HPP
#define KIT_OPTION_READER_HPP

#include <cstdint>
#include <string_view>

namespace kit {

// Skips white space, takes one optional "+" or "-", skips a "0x"/"0X" that
// stands directly before a digit, then every hex digit up to the first
// non-digit; the value wraps at 32 bits and "-" negates it.  A NUL ends
// the field as any non-digit does.  False, with value untouched, when no
// digit is taken.
bool read_hex_field(std::string_view text, std::int32_t &value);

}  // namespace kit

#endif

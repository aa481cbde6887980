// The kit's own wildcard match for the last component of a pattern.
#ifndef HUSHRM_WILDCARD_HPP
#define HUSHRM_WILDCARD_HPP

#include <string_view>

namespace hushrm {

// "?" matches one byte and "*" any run of bytes, dots included; a pattern
// ending in ".*" also matches a name without a dot, so "*.*" matches every
// name.  No other byte is special.  Case counts unless ignore_ascii_case,
// for a host whose names match whatever the case (Windows): then an ASCII
// letter matches its other case too, but not as the second byte of a
// double-byte character, which belongs to that character.
bool wildcard_match(std::string_view pattern, std::string_view name, bool ignore_ascii_case = false);

}  // namespace hushrm

#endif

// The kit's own wildcard match for the last component of a pattern.
#ifndef HUSHRM_WILDCARD_HPP
#define HUSHRM_WILDCARD_HPP

#include <string_view>

namespace hushrm {

// "?" matches one byte and "*" any run of bytes, dots included; a pattern
// ending in ".*" also matches a name without a dot, so "*.*" matches every
// name.  Case-sensitive, as the host's names are; no other byte is special.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace hushrm

#endif

// The texts every tool writes in the same shape: its help and its size
// summary lines.
#ifndef KIT_CONSOLE_TEXTS_HPP
#define KIT_CONSOLE_TEXTS_HPP

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "streams.hpp"

namespace kit {

// The help text, its sections in order, as one call.
void print_help(stream &console, std::initializer_list<print_part> sections);

// "<head>%ld (0x%0*lX)\n" on standard error: the count in decimal, then in
// hex with at least hex_digits digits.
void print_size(std::string_view head, std::uint32_t count, int hex_digits);

}  // namespace kit

#endif

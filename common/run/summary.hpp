// The size lines that end every converter's run.
#ifndef KIT_RUN_SUMMARY_HPP
#define KIT_RUN_SUMMARY_HPP

#include <cstdint>
#include <string_view>

namespace kit {

// "<head>%ld (0x%0*lX)\n" on standard error: the count in decimal, then in
// hex with at least hex_digits digits, as 32-bit values (decimal past 2 GiB
// is negative, as a 32-bit long shows it).
void print_size(std::string_view head, std::uint32_t count, int hex_digits);
// The same for a count that 32 bits may not hold (an image past 4 GiB),
// shown in full.
void print_size_in_full(std::string_view head, std::uint64_t count, int hex_digits);

}  // namespace kit

#endif

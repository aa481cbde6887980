// The kit's one hex-digit test: 0-9, A-F and a-f.
#ifndef KIT_HEX_DIGITS_HPP
#define KIT_HEX_DIGITS_HPP

#include <array>
#include <cstdint>

namespace kit {

// The value of every character as a hex digit: 0-15, or not_a_digit for
// anything else.  A table, so that the decoders can take pairs without a
// test per digit and gather the flag over a field.
inline constexpr std::uint8_t not_a_digit = 0x10;
inline constexpr std::array<std::uint8_t, 256> hex_digit_value = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(not_a_digit);
    for (int c = '0'; c <= '9'; ++c)
        table[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    return table;
}();

constexpr bool is_hex_digit(char c)
{
    return hex_digit_value[static_cast<unsigned char>(c)] != not_a_digit;
}

}  // namespace kit

#endif

/*
 * Reads one signed hex number from the front of a text and leaves whatever follows it unreported.
 * A single index moves past space, sign and prefix in turn, and value is written only after a
 * digit has been taken.
 */
#include "run/option_reader.hpp"

#include "text/hex_digits.hpp"

namespace kit {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "0x" is a prefix only with a digit behind it: in "0xG" the 0 is the value.
bool has_hex_prefix(std::string_view text)
{
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && is_hex_digit(text[2]);
}

}  // namespace

bool read_hex_field(std::string_view text, std::int32_t &value)
{
    std::size_t pos = 0;
    while (pos < text.size() && is_space(text[pos]))
        ++pos;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    if (has_hex_prefix(text.substr(pos)))
        pos += 2;
    const std::size_t first_digit = pos;
    std::uint32_t v = 0;
    // Each digit moves the earlier ones up four bits, so a ninth pushes the first out: "123456789"
    // leaves 0x23456789.
    for (; pos < text.size() && is_hex_digit(text[pos]); ++pos)
        v = v << 4 | hex_digit_value[static_cast<unsigned char>(text[pos])];
    if (pos == first_digit)
        return false;
    // Negated while unsigned, where wrapping is defined: "-1" becomes 0xFFFFFFFF, which is -1 once
    // signed.
    value = static_cast<std::int32_t>(negative ? 0u - v : v);
    return true;
}

}  // namespace kit

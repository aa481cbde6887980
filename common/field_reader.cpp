#include "field_reader.hpp"

namespace kit {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// 0-15, or -1 for a character that is no hex digit.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "0x" is a prefix only with a digit behind it: in "0xG" the 0 is the value.
bool has_hex_prefix(std::string_view text)
{
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && hex_digit(text[2]) >= 0;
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
    for (; pos < text.size() && hex_digit(text[pos]) >= 0; ++pos)
        v = v << 4 | static_cast<std::uint32_t>(hex_digit(text[pos]));
    if (pos == first_digit)
        return false;
    value = static_cast<std::int32_t>(negative ? 0u - v : v);
    return true;
}

}  // namespace kit

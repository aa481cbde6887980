/*
 * Reads integers from text under a small scanf-like format. read_fields moves through both in
 * step: next_conversion cuts one conversion off the front of the format, then read_one takes its
 * field at pos and stores it in the next place of values. The read ends when values is full, the
 * format has no further conversion, the text runs out or a field has no digit.
 */
#include "formatted_fields.hpp"

namespace kit::testing {
namespace {

struct conversion {
    unsigned width = 0;  // 0: unlimited
    bool is_long = false;
    bool is_hex = true;
};

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digit_value(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (!hex)
        return -1;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses one "%[width][l][width](x|d)" at the front of format; false when
// the format holds something else (a caller's mistake, not user input).
bool next_conversion(std::string_view &format, conversion &conv)
{
    if (format.empty() || format[0] != '%')
        return false;
    std::size_t i = 1;
    conv = {};
    // Digits on either side of the "l" go into the same number, so "%4lx" and "%l4x" both give 4.
    auto take_width = [&] {
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            conv.width = conv.width * 10 + unsigned(format[i++] - '0');
    };
    take_width();
    if (i < format.size() && format[i] == 'l') {
        conv.is_long = true;
        ++i;
        take_width();
    }
    if (i >= format.size() || (format[i] != 'x' && format[i] != 'd'))
        return false;
    conv.is_hex = format[i] == 'x';
    format.remove_prefix(i + 1);
    return true;
}

// Reads one field at text[pos]; false when it takes no digit.
bool read_one(std::string_view text, std::size_t &pos, const conversion &conv, std::int32_t &value)
{
    unsigned room = conv.width ? conv.width : ~0u;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
        // The sign uses up width: "%1d" on "-5" has no room left for the 5 and reads nothing.
        --room;
    }
    // room stays as it is, so "%2x" on "0x1F" still gives 0x1F. Without a digit after the "x", the
    // 0 is read as the value.
    if (conv.is_hex && room > 0 && pos + 2 < text.size() && text[pos] == '0' &&
        (text[pos + 1] == 'x' || text[pos + 1] == 'X') && digit_value(text[pos + 2], true) >= 0)
        pos += 2;
    std::uint32_t v = 0;
    unsigned taken = 0;
    for (; room > 0 && pos < text.size(); --room, ++pos, ++taken) {
        int d = digit_value(text[pos], conv.is_hex);
        if (d < 0)
            break;
        // Unsigned arithmetic wraps, so of too many hex digits the last eight remain.
        v = v * (conv.is_hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
    }
    if (taken == 0)
        return false;
    if (negative)
        v = 0u - v;
    // "FFFF" gives -1 under "%x" and 65535 under "%lx".
    value = conv.is_long ? static_cast<std::int32_t>(v)
                         : static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    return true;
}

}  // namespace

int read_fields(std::string_view text, std::string_view format, std::span<std::int32_t> values)
{
    text = text.substr(0, text.find('\0'));
    std::size_t pos = 0;
    int read = 0;
    conversion conv;
    while (static_cast<std::size_t>(read) < values.size() && next_conversion(format, conv)) {
        while (pos < text.size() && is_space(text[pos]))
            ++pos;
        // Blank text gives -1, but a first field without a digit gives 0.
        if (pos >= text.size())
            return read == 0 ? -1 : read;
        if (!read_one(text, pos, conv, values[static_cast<std::size_t>(read)]))
            break;
        ++read;
    }
    return read;
}

}  // namespace kit::testing

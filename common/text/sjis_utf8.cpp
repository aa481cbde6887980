#include "text/sjis_utf8.hpp"

#include <algorithm>
#include <utility>

#include "host/sjis_lead.hpp"
#include "text/sjis_utf8_table.hpp"

namespace kit {
namespace {

static_assert(std::ranges::is_sorted(sjis_utf8_table, {}, &sjis_char::sjis),
              "the table is searched by halves");

constexpr char32_t replacement = 0xFFFD;

constexpr bool is_sjis_trail(unsigned char c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

char32_t double_byte(unsigned code)
{
    auto it = std::ranges::lower_bound(sjis_utf8_table, code, {}, &sjis_char::sjis);
    return it != sjis_utf8_table.end() && it->sjis == code ? it->unicode : replacement;
}

// The character at the front of a non-empty text, and its length in bytes.
std::pair<char32_t, std::size_t> front_char(std::string_view sjis)
{
    auto c = static_cast<unsigned char>(sjis[0]);
    if (c < 0x80)
        return {c, 1};
    if (c >= 0xA1 && c <= 0xDF)
        return {0xFF61 + (c - 0xA1), 1};
    if (is_sjis_lead(c) && sjis.size() > 1) {
        auto trail = static_cast<unsigned char>(sjis[1]);
        // A lead byte without its trail stands alone: the byte after it,
        // a line feed say, is kept.
        if (is_sjis_trail(trail))
            return {double_byte(c << 8 | trail), 2};
    }
    return {replacement, 1};
}

// Every character here is in the Basic Multilingual Plane.
std::size_t utf8_length(char32_t u)
{
    return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

void put_utf8(char32_t u, char *out)
{
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
    } else if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | u >> 6);
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out[0] = static_cast<char>(0xE0 | u >> 12);
        out[1] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (u & 0x3F));
    }
}

}  // namespace

std::size_t sjis_to_utf8(std::string_view &sjis, char *out, std::size_t room)
{
    std::size_t used = 0;
    while (!sjis.empty()) {
        auto [u, length] = front_char(sjis);
        std::size_t n = utf8_length(u);
        if (room - used < n)
            break;
        put_utf8(u, out + used);
        used += n;
        sjis.remove_prefix(length);
    }
    return used;
}

}  // namespace kit

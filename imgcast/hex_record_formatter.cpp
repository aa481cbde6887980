#include "hex_record_formatter.hpp"

#include <array>
#include <cstring>

namespace imgcast {

std::int32_t record_address = 0;

namespace {

// Both upper-case digits of every byte value, so that a byte costs one
// two-byte copy instead of a formatted conversion.
constexpr auto hex_pairs = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 512> t{};
    for (unsigned v = 0; v < 256; ++v) {
        t[2 * v] = digits[v >> 4];
        t[2 * v + 1] = digits[v & 0xF];
    }
    return t;
}();

char *put_pair(char *p, unsigned byte)
{
    std::memcpy(p, &hex_pairs[2 * (byte & 0xFF)], 2);
    return p + 2;
}

constexpr char end_record[] = ":00000001FF\n";

}  // namespace

void format_hex_record(const unsigned char *block, int count, char *line)
{
    if (count == 0) {
        std::memcpy(line, end_record, sizeof end_record);
        return;
    }
    auto address = static_cast<std::uint32_t>(record_address);
    unsigned high = (address >> 8) & 0xFF;
    unsigned low = address & 0xFF;
    unsigned sum = static_cast<unsigned>(count) + high + low;
    char *p = line;
    *p++ = ':';
    p = put_pair(p, static_cast<unsigned>(count));
    p = put_pair(p, high);
    p = put_pair(p, low);
    *p++ = '0';
    *p++ = '0';
    for (int i = 0; i < count; ++i) {
        sum += block[i];
        p = put_pair(p, block[i]);
    }
    p = put_pair(p, 0u - sum);
    *p++ = '\n';
    *p = '\0';
    // Unsigned, so that passing 0x7FFFFFFF wraps as 32-bit arithmetic does.
    record_address = static_cast<std::int32_t>(address + static_cast<std::uint32_t>(count));
}

}  // namespace imgcast

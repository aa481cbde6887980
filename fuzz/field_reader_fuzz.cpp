// The option value read ("%lx") against a model of its rules: the text up
// to a NUL, white space skipped, one optional sign, a "0x" or "0X" skipped
// only where a hex digit follows it, then hex digits of either case until
// another byte comes, the value kept modulo 2^32 and negated after a "-".
// A text that takes no digit is refused and the value is left alone.
#include <cstdint>
#include <string>
#include <string_view>

#include "run/option_reader.hpp"
#include "fuzz_support.hpp"

namespace {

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

bool model(std::string_view text, std::int32_t &value)
{
    text = text.substr(0, text.find('\0'));
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos)
        return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    if (text.substr(i, 2) == "0x" || text.substr(i, 2) == "0X")
        if (i + 2 < text.size() && hex_digit(text[i + 2]) >= 0)
            i += 2;
    std::uint64_t v = 0;
    std::size_t digits = 0;
    for (; i < text.size() && hex_digit(text[i]) >= 0; ++i, ++digits)
        v = (v * 16 + static_cast<std::uint64_t>(hex_digit(text[i]))) & 0xFFFFFFFFu;
    if (digits == 0)
        return false;
    const auto bits = static_cast<std::uint32_t>(negative ? (0x100000000u - v) & 0xFFFFFFFFu : v);
    value = static_cast<std::int32_t>(bits);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    constexpr std::int32_t untouched = 0x5A5A5A5A;
    std::int32_t got = untouched;
    std::int32_t want = untouched;
    const bool read = kit::read_hex_field(text, got);
    FUZZ_CHECK(read == model(text, want));
    FUZZ_CHECK(got == want);
    return 0;
}

/*
 * Writes digits from the right end of the buffer towards its front, so start_ marks the first
 * character and no reversal is needed.
 */
#include "text/number_text.hpp"

namespace kit {

number_text decimal(std::int64_t value)
{
    number_text t;
    // Unsigned, so that INT64_MIN negates cleanly.
    const bool negative = value < 0;
    std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Tested at the end, so that 0 still gives one digit.
    do {
        t.buf_[--t.start_] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        t.buf_[--t.start_] = '-';
    return t;
}

number_text hex(std::uint64_t value, int min_digits)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    number_text t;
    int n = 0;
    // Zeros pad up to min_digits, so 0x1A with 4 gives 001A; min_digits must stay within the 24
    // characters of buf_.
    do {
        t.buf_[--t.start_] = digits[value & 0xF];
        value >>= 4;
        ++n;
    } while (value != 0 || n < min_digits);
    return t;
}

}  // namespace kit

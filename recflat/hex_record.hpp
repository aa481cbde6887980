// What the line decoders share: the strict hex pair, what they found wrong
// with a record, and how the run ends on it.
#ifndef RECFLAT_HEX_RECORD_HPP
#define RECFLAT_HEX_RECORD_HPP

#include <array>
#include <cstdint>

namespace recflat {

// The size of the driver's record buffer; no decoder stores beyond it.
inline constexpr int record_buffer_size = 256;

enum class record_fault { none, header, checksum, data };

// What a decoder read from one line.
struct decoded_line {
    std::int16_t count = 0;    // data bytes; 0 or less: no data
    std::int32_t address = 0;  // of the first data byte, an Intel HEX base added
    record_fault fault = record_fault::none;
};

// Writes "<kind> error = \"<line>\"\n" to standard error and ends the run
// with status 1: a truncated image must not look like success.  fault is
// never none.
[[noreturn]] void end_on_bad_record(record_fault fault, const char *line);

// The value of every character as a hex digit (0-9, A-F, a-f): 0-15, or
// not_a_digit for anything else.  A pair is two look-ups and a shift, with
// no test per digit on the path every line of a large file takes; the flag
// is collected and tested once per field.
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

// Pairs read from fixed columns, one after the other.  The caller has made
// sure the line holds every pair it asks for, so its NUL is never passed.
class hex_pairs {
public:
    explicit hex_pairs(const char *at) : at_(reinterpret_cast<const unsigned char *>(at)) {}

    // The pair's byte; meaningless, and remembered, when it is not two hex
    // digits.
    std::uint8_t next()
    {
        const unsigned high = hex_digit_value[at_[0]];
        const unsigned low = hex_digit_value[at_[1]];
        at_ += 2;
        seen_ |= high | low;
        return static_cast<std::uint8_t>(high << 4 | low);
    }

    // True while every pair so far was two hex digits.
    bool all_strict() const { return (seen_ & not_a_digit) == 0; }

private:
    const unsigned char *at_;
    unsigned seen_ = 0;
};

}  // namespace recflat

#endif

// What the line decoders share: the strict hex pair, what they found wrong
// with a record, and how the run ends on it.
#ifndef RECFLAT_HEX_RECORD_HPP
#define RECFLAT_HEX_RECORD_HPP

#include <cstdint>

#include "hex_digits.hpp"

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

// Pairs read from fixed columns, one after the other.  The caller has made
// sure the line holds every pair it asks for, so its NUL is never passed.
class hex_pairs {
public:
    explicit hex_pairs(const char *at) : at_(reinterpret_cast<const unsigned char *>(at)) {}

    // The pair's byte; meaningless, and remembered, when it is not two hex
    // digits.  Two look-ups and a shift, with no test per digit on the path
    // every line of a large file takes; the flag is tested once per field.
    std::uint8_t next()
    {
        const unsigned high = kit::hex_digit_value[at_[0]];
        const unsigned low = kit::hex_digit_value[at_[1]];
        at_ += 2;
        seen_ |= high | low;
        return static_cast<std::uint8_t>(high << 4 | low);
    }

    // True while every pair so far was two hex digits.
    bool all_strict() const { return (seen_ & kit::not_a_digit) == 0; }

private:
    const unsigned char *at_;
    unsigned seen_ = 0;
};

}  // namespace recflat

#endif

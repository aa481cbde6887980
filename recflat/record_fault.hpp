// What the line decoders share: the strict hex pair, what they found wrong
// with a record, and how the run ends on it.
#ifndef RECFLAT_RECORD_FAULT_HPP
#define RECFLAT_RECORD_FAULT_HPP

#include <array>
#include <cstdint>

namespace recflat {

// The size of the driver's record buffer; no decoder stores beyond it.
inline constexpr int record_buffer_size = 256;

enum class record_fault { none, header, checksum, data };

struct decoded_line {
    std::int16_t count = 0;  // data bytes; 0 or less: no data
    record_fault fault = record_fault::none;
};

// Writes "<kind> error = \"<line>\"\n" to standard error and ends the run
// with status 1: a truncated image must not look like success.  fault is
// never none.
[[noreturn]] void end_on_bad_record(record_fault fault, const char *line);

// The byte of every pair of characters, indexed by first | second << 8;
// not_a_pair is set where the two are not both hex digits (0-9, A-F, a-f).
// One look-up per pair, half the work of one per digit, on the path every
// line of a large file takes.
inline constexpr unsigned not_a_pair = 0x100;
extern const std::array<std::uint16_t, 65536> hex_pair_value;

// Pairs read from fixed columns, one after the other.  The caller has made
// sure the line holds every pair it asks for, so its NUL is never passed.
class hex_pairs {
public:
    explicit hex_pairs(const char *at) : at_(reinterpret_cast<const unsigned char *>(at)) {}

    std::uint8_t next()
    {
        const unsigned value = hex_pair_value[at_[0] | at_[1] << 8];
        at_ += 2;
        seen_ |= value;
        return static_cast<std::uint8_t>(value);
    }

    // True while every pair so far was two hex digits.
    bool all_strict() const { return (seen_ & not_a_pair) == 0; }

private:
    const unsigned char *at_;
    unsigned seen_ = 0;
};

}  // namespace recflat

#endif

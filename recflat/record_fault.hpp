// What a line decoder found wrong with a record, and how the run ends on it.
#ifndef RECFLAT_RECORD_FAULT_HPP
#define RECFLAT_RECORD_FAULT_HPP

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
// with status 1: a truncated image must not look like success.
[[noreturn]] void end_on_bad_record(record_fault fault, const char *line);

}  // namespace recflat

#endif

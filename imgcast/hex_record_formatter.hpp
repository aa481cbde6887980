// An image as Intel HEX: data records (type 00) of 16 bytes from a start
// address, the last one shorter where the image ends, then the end record.
#ifndef IMGCAST_HEX_RECORD_FORMATTER_HPP
#define IMGCAST_HEX_RECORD_FORMATTER_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "streams.hpp"

namespace imgcast {

inline constexpr int record_bytes = 16;

// Characters of a data record line for count bytes, line feed included.
constexpr std::size_t data_record_length(int count)
{
    return 12 + 2 * static_cast<std::size_t>(count);
}

inline constexpr std::string_view end_record = ":00000001FF\n";

// Writes the line of a data record of block's first count (1 to 16) bytes
// at address, whose field shows only its low 16 bits.  Returns the end of
// the line; no NUL is written.
char *format_data_record(const unsigned char *block, int count, std::uint32_t address, char *line);

// Start address in, records out.  The bytes come in chunks of 16 records,
// each drawn after the progress display that stands before it, so that a
// write that fails has been preceded by exactly the displays due.
class hex_record_writer {
public:
    static constexpr std::size_t chunk_bytes = 16 * record_bytes;

    hex_record_writer(kit::stream &out, std::uint32_t start) : out_(out), address_(start) {}

    // The records of up to chunk_bytes bytes; every chunk but the last is
    // full, so the counter shows before every 16th record: 0000, 0100, ...
    void write_chunk(const unsigned char *data, std::size_t n);
    void write_end();

    // 32-bit and wrapping, as the summary shows it.
    std::uint32_t bytes_taken() const { return taken_; }

private:
    void write_lines_one_by_one(const unsigned char *data, std::size_t n);

    kit::stream &out_;
    std::uint32_t address_;
    std::uint32_t taken_ = 0;
};

// All of in as records, then the end record.
void write_records(kit::stream &in, hex_record_writer &records);

}  // namespace imgcast

#endif

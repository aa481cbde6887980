// One Intel HEX record line per block of input bytes: data records (type
// 00) of 1 to 16 bytes at the running address, and the end record.
#ifndef IMGCAST_HEX_RECORD_FORMATTER_HPP
#define IMGCAST_HEX_RECORD_FORMATTER_HPP

#include <cstddef>
#include <cstdint>

namespace imgcast {

// Address of the first byte of the next data record.  It goes on in 32
// bits while the record's address field shows only its low 16 bits.
extern std::int32_t record_address;

// Characters of the line for count bytes, line feed included, terminator
// not: 12 for the end record, 12 + 2 * count for a data record.
constexpr std::size_t hex_record_length(int count)
{
    return 12 + 2 * static_cast<std::size_t>(count);
}

// The longest line with its terminator: what line must have room for.
inline constexpr std::size_t hex_record_room = hex_record_length(16) + 1;

// Writes one record line, ending in "\n" and a NUL, into line.  A count of
// 1 to 16 gives a data record of block's first count bytes at
// record_address and advances it; 0 gives ":00000001FF\n" and leaves
// record_address alone.
void format_hex_record(const unsigned char *block, int count, char *line);

}  // namespace imgcast

#endif

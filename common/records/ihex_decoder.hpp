// Intel HEX lines.
#ifndef KIT_RECORDS_IHEX_DECODER_HPP
#define KIT_RECORDS_IHEX_DECODER_HPP

#include <cstddef>
#include <cstdint>

#include "records/hex_record.hpp"

namespace kit {

// What the extended address records (types 02 and 04) read so far leave
// for the data records after them.  The caller owns it and starts every
// pass over a file with a fresh one, so a rewind also goes back to base 0.
struct ihex_state {
    std::uint32_t base = 0;  // added, wrapping, to each data record's address
    // Files of 16-bit addresses that go on past 64 KiB, without 02 or 04
    // records, start again at 0000: until an extended address record has
    // come, a data record whose address is the low 16 bits of the end of
    // the record taken before it, and lies below that end, continues there.
    bool extended = false;
    std::uint64_t previous_end = 0;  // of the data record taken last
};

// Decodes the line at the front of text (size bytes that hold its line
// end, or are the input's last line; see line_extent()): the data bytes
// then the checksum byte go to record, and the address is the base plus the
// record's own; an extended address record sets state.base.  Never ends
// the process; a bad record comes back as a fault.  Returns the bytes the
// line takes, its line end included.
std::size_t decode_ihex(const char *text, std::size_t size, unsigned char *record, ihex_state &state,
                        decoded_line &decoded);

// A decoded data record has been taken: the next one may continue at its
// end.  Decoding alone never changes where a record lands.
inline void note_data_record(ihex_state &state, const decoded_line &taken)
{
    state.previous_end = std::uint64_t{static_cast<std::uint32_t>(taken.address)} + static_cast<std::uint64_t>(taken.count);
}

// decode_run() with decode_ihex(), each data record taken noted in state.
run_taken decode_ihex_run(const char *text, std::size_t size, std::uint32_t address, unsigned char *out,
                          std::size_t room, std::size_t stop, ihex_state &state);

}  // namespace kit

#endif

// Intel HEX lines.
#ifndef RECFLAT_IHEX_DECODER_HPP
#define RECFLAT_IHEX_DECODER_HPP

#include <cstddef>
#include <cstdint>

#include "hex_record.hpp"

namespace recflat {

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

// A decoded data record has been taken: the next one may continue at its
// end.  Decoding alone never changes where a record lands.
void note_data_record(ihex_state &state, const decoded_line &taken);

// Decodes one NUL-terminated line (its LF still on it): the data bytes then
// the checksum byte go to record, and the address is the base plus the
// record's own; an extended address record sets state->base.  Never ends
// the process; a bad record comes back as a fault.
decoded_line decode_ihex_or_fault(const char *line, unsigned char *record, ihex_state *state);
// The same for the length bytes at line, as next_line() sees them: the
// last may be the LF, or the CR of a CR LF standing for it.  Only pairs
// are read from it, and neither is a hex digit.
decoded_line decode_ihex_or_fault(const char *line, std::size_t length, unsigned char *record, ihex_state *state);

// A sound data record line (type 00 with at least one data byte) at the
// front of text, the input's bytes as its buffer holds them: the record's
// characters and then LF or CR LF, nothing else.  Decodes it as
// decode_ihex_or_fault() would and returns the bytes to skip, its line end
// included; 0 when the front of text is anything else (another line, a bad
// record, a line not whole in text), which then goes the ordinary way.
std::size_t decode_ihex_data_line(const char *text, std::size_t size, unsigned char *record,
                                  const ihex_state &state, decoded_line &decoded);

// As decode_ihex_or_fault(), but a bad record ends the run with its message.
decoded_line decode_ihex_line(const char *line, unsigned char *record, ihex_state *state);

}  // namespace recflat

#endif

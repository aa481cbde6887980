// Motorola S-record lines.
#ifndef KIT_RECORDS_SREC_DECODER_HPP
#define KIT_RECORDS_SREC_DECODER_HPP

#include <cstddef>
#include <cstdint>

#include "records/hex_record.hpp"

namespace kit {

// Decodes the line at the front of text (size bytes that hold its line
// end, or are the input's last line; see line_extent()): the data bytes
// then the checksum byte go to record, and decoded says what the line
// held.  Never ends the process; a bad record comes back as a fault, with
// the address when the header held one.  Returns the bytes the line takes,
// its line end included.
std::size_t decode_srec(const char *text, std::size_t size, unsigned char *record, decoded_line &decoded);

// decode_run() with decode_srec().
run_taken decode_srec_run(const char *text, std::size_t size, std::uint32_t address, unsigned char *out,
                          std::size_t room, std::size_t stop);

}  // namespace kit

#endif

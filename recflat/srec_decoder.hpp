// Motorola S-record lines.
#ifndef RECFLAT_SREC_DECODER_HPP
#define RECFLAT_SREC_DECODER_HPP

#include <cstdint>

#include "hex_record.hpp"

namespace recflat {

// Decodes one NUL-terminated line (its LF still on it): the data bytes then
// the checksum byte go to record, the address to *record_address.  Never
// ends the process; a bad record comes back as a fault.
decoded_line decode_srec(const char *line, unsigned char *record, std::int32_t *record_address);

// As decode_srec(), but a bad record ends the run with its message.
std::int16_t decode_srec_line(const char *line, unsigned char *record, std::int32_t *record_address);

}  // namespace recflat

#endif

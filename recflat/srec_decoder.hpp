// Motorola S-record lines.
#ifndef RECFLAT_SREC_DECODER_HPP
#define RECFLAT_SREC_DECODER_HPP

#include <cstddef>
#include <cstdint>

#include "hex_record.hpp"

namespace recflat {

// Decodes one NUL-terminated line (its LF still on it): the data bytes then
// the checksum byte go to record.  Never ends the process; a bad record
// comes back as a fault, with the address when the header held one.
decoded_line decode_srec_or_fault(const char *line, unsigned char *record);
// The same for the length bytes at line, as next_line() sees them: the
// last may be the LF, or the CR of a CR LF standing for it.  Only pairs
// are read from it, and neither is a hex digit.
decoded_line decode_srec_or_fault(const char *line, std::size_t length, unsigned char *record);

// A sound data record line (S1, S2 or S3 with at least one data byte) at
// the front of text, the input's bytes as its buffer holds them: the
// record's characters and then LF or CR LF, nothing else.  Decodes it as
// decode_srec_or_fault() would and returns the bytes to skip, its line end
// included; 0 when the front of text is anything else (another line, a bad
// record, a line not whole in text), which then goes the ordinary way.
std::size_t decode_srec_data_line(const char *text, std::size_t size, unsigned char *record,
                                  decoded_line &decoded);

// As decode_srec_or_fault(), but a bad record ends the run with its message.
decoded_line decode_srec_line(const char *line, unsigned char *record);

}  // namespace recflat

#endif

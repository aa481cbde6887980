// Record lines built the plain way, a byte at a time with its checksum, for
// the tests to feed the loader and to expect from the emitter.
#ifndef KIT_TEST_RECORD_LINES_HPP
#define KIT_TEST_RECORD_LINES_HPP

#include <cstdint>
#include <string>
#include <string_view>

namespace kit::testing {

// value in upper-case hex digits, at least digits of them ("%0*lX").
std::string hex_text(std::uint32_t value, int digits);

// Each byte as two upper-case hex digits.
std::string hex_text(std::string_view bytes);

// An S-record's bytes from the count to the checksum: the count covers the
// address (2, 3 or 4 bytes by the type), the data and the checksum, and the
// checksum makes every byte add up to 0xFF.
std::string srec_record(int type, std::uint32_t address, std::string_view data);

// "S", the type digit, the record's bytes in hex, LF.
std::string srec_line(int type, std::uint32_t address, std::string_view data);

// An Intel HEX record's bytes from the count to the checksum, which makes
// every byte add up to 0; address is the 16-bit field.
std::string ihex_record(std::uint32_t address, int type, std::string_view data);

// ":", the record's bytes in hex, LF.
std::string ihex_line(std::uint32_t address, int type, std::string_view data);

// An extended address record: type 2 (segment, value times 16) or 4
// (linear, value times 65536).
std::string ihex_address_line(int type, std::uint32_t value);

inline const std::string ihex_end_line = ":00000001FF\n";

// The records imgcast writes for an image from start, the end record left
// out: 16-byte blocks from start, a block that meets a 64 KiB boundary cut
// there in two, and before each record whose upper 16 address bits differ
// from the record's before it (from 0 for the first) a type 4 record of
// them; addresses wrap at 32 bits.
std::string imgcast_lines(std::string_view bytes, std::uint32_t start);

}  // namespace kit::testing

#endif

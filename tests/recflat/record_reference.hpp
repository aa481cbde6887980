// The record decoders written the plain way, for the fast ones to be held
// to: every field and pair read by the general formatted-field reader at
// the columns the formats fix, as the records' rules state them.  Where the
// kit's decoders deliberately differ from those rules, the difference is
// written here too:
//
// - pairs are strict: both characters hex digits, either case.  A pair the
//   formatted "%2x" reads only in part (" 5", "+5", "5G", "0x") or not at
//   all is a fault, and an S-record pair in lower case is read as the hex
//   it is;
// - an S-record line too short for its header, or whose count is below its
//   address length, is a header fault; one too short for its data is a
//   checksum fault;
// - an Intel HEX header must be four strict pairs whatever the type;
// - an Intel HEX 02 or 04 record of count 2 is checked as a data record is
//   and, when sound, sets the base added to later data records' addresses.
#ifndef RECFLAT_TEST_RECORD_REFERENCE_HPP
#define RECFLAT_TEST_RECORD_REFERENCE_HPP

#include <cstdint>
#include <optional>
#include <string>

#include "hex_record.hpp"

namespace recflat::testing {

struct reference_line {
    int count = 0;
    record_fault fault = record_fault::none;
    std::optional<std::int32_t> address;  // what the decoder stores, if anything
    std::string stored;                   // data bytes then checksum, for a sound data record
};

reference_line reference_srec(const char *line);

// base is the extended address records' base, read and set as the line
// says.
reference_line reference_ihex(const char *line, std::uint32_t &base);

}  // namespace recflat::testing

#endif

// The passes of a conversion: which format the file is in, the address of
// the first data record, the image of records that rise, or the image laid
// out by address.  The image is never held in memory.
#ifndef RECFLAT_IMAGE_PASSES_HPP
#define RECFLAT_IMAGE_PASSES_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "record_reader.hpp"
#include "input.hpp"
#include "output.hpp"

namespace recflat {

// The format of the first line whose second and third characters are hex
// digits: S-records for an "S", Intel HEX for a ":", none for any other mark
// or no such line.  Leaves the input where it stopped.
std::optional<record_format> detect_format(kit::input &in);

// Pass 1: the address of the first data record, if there is one.
std::optional<std::uint32_t> first_record_address_or_exit(data_records &records);

// Pass 2, from the first record again, for records that rise: the image
// from start on (the first record's address less the bias, which may lie
// below 0), every gap filled with 0xFF; a record below the image's end, as
// a negative bias leaves it, goes on where the image ends.  Its size; none
// where a record started below the end of the one before it: the records
// do not rise, and the image is to be laid out by address.
std::optional<std::uint64_t> write_rising_image_or_exit(data_records &records, kit::output &image, std::int64_t start);

// The image of records that do not rise, on a regular file: from the
// lowest data address less the bias to the highest record end, each record
// at its address, 0xFF where none gives a byte, the later record in the
// file where records overlap.  Bytes before the image's start (a negative
// bias) are dropped.  Reads the input twice more; returns the size.  Any
// other output ends the run with "write error": it cannot be laid out.
std::uint64_t lay_out_image_or_exit(data_records &records, kit::output &image, std::int32_t bias);

}  // namespace recflat

#endif

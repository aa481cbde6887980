// The passes of a conversion: which format the file is in, the address of
// the first data record, the image of records that rise, or the image laid
// out by address.  The image is never held in memory.
#ifndef RECFLAT_IMAGE_PASSES_HPP
#define RECFLAT_IMAGE_PASSES_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "io/input.hpp"
#include "io/output.hpp"
#include "records/record_reader.hpp"

namespace recflat {

using kit::data_records;
using kit::decoded_line;
using kit::record_buffer_size;
using kit::record_fault;
using kit::record_format;

// A bad record ends the run with the decoder's message and status 1: a
// truncated image must not look like success.
[[noreturn]] void end_on_bad_record(const data_records &records, record_fault fault);

// The next data record of the pass (data_records::next_of()), or the run
// ends on a bad one.
template <record_format format>
bool next_record_of_or_exit(data_records &records, decoded_line &decoded, unsigned char *into)
{
    if (!records.next_of<format>(decoded, into))
        return false;
    if (decoded.fault != record_fault::none) [[unlikely]]
        end_on_bad_record(records, decoded.fault);
    return true;
}

inline bool next_record_or_exit(data_records &records, decoded_line &decoded, unsigned char *into)
{
    return records.format() == record_format::srec ? next_record_of_or_exit<record_format::srec>(records, decoded, into)
                                                   : next_record_of_or_exit<record_format::ihex>(records, decoded, into);
}


// What the long options ask of the image.
struct image_options {
    std::uint8_t fill = 0xFF;  // --fill: every byte that no record gives
    // --size: the image is exactly this long, filled after the last
    // record; a record byte that would land past it refuses the run.
    std::optional<std::uint64_t> size;
    // --start: the image's first byte is this address, whether the records
    // rise or not; a record byte below it refuses the run.
    std::optional<std::uint32_t> start;
    // --overlap=error: two records that give one address different bytes
    // refuse the run.
    bool refuse_overlaps = false;
    // --crc32: the CRC-32 of the image's bytes before the offset a record
    // byte at this address takes, stored there least significant first.
    // The image grows to hold it; a record byte among its 4 bytes refuses
    // the run, as does an offset below 0 or past --size.
    std::optional<std::uint32_t> crc32_at;
};

// Pass 1: the address of the first data record, if there is one.
std::optional<std::uint32_t> first_record_address_or_exit(data_records &records);

// Pass 2, from the first record again, for records that rise: the image
// from start on (the first record's address less the bias, which may lie
// below 0, or --start), every gap filled with the fill byte; a record below
// the image's end, as a negative bias leaves it, goes on where the image
// ends.  Its size; none where a record started below the end of the one
// before it: the records do not rise, and the image is to be laid out by
// address.  A record byte past --size ends the run with its message.
std::optional<std::uint64_t> write_rising_image_or_exit(data_records &records, kit::output &image, std::int64_t start,
                                                        const image_options &options);

// The image of a file with no data record: --size bytes of background, or
// none, and the check value where a first record at its address would
// stand (by --start or the bias).  Its size.
std::uint64_t write_background_or_exit(kit::output &image, std::int32_t bias, const image_options &options);

// The image of records that do not rise, on a regular file: from the
// lowest data address less the bias (or --start) to the highest record end
// (or --size), each record at its address, the fill byte where none gives
// one, the later record in the file where records overlap (or a refusal,
// with --overlap=error).  Bytes before the image's start (a negative bias)
// are dropped.  Reads the input twice more, three times with --size; returns
// the size.  Any other output ends the run with "write error": it cannot be
// laid out.
std::uint64_t lay_out_image_or_exit(data_records &records, kit::output &image, std::int32_t bias,
                                    const image_options &options);

}  // namespace recflat

#endif

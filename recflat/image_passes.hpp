// The steps of a conversion: which format the file is in, then two passes
// over it, the first for the address of the first data record, the second
// for the image.  The image is never held in memory.
#ifndef RECFLAT_IMAGE_PASSES_HPP
#define RECFLAT_IMAGE_PASSES_HPP

#include <cstddef>
#include <cstdint>
#include <optional>

#include "hex_record.hpp"
#include "ihex_decoder.hpp"
#include "srec_decoder.hpp"
#include "streams.hpp"

namespace recflat {

// Longer than any valid record of either format (521 characters), so that
// every one is read whole.
inline constexpr std::size_t line_buffer_size = 1024;

// The format mark of the first line whose second and third characters are
// hex digits: 'S', ':' or 0 for none.  Leaves the input
// where it stopped.
char detect_format(kit::stream &in);

// The data records of one pass over the input, decoded by its format.  A
// bad record ends the run with its message.
class data_records {
public:
    data_records(kit::stream &in, char format_mark) : in_(in), srec_(format_mark == 'S') {}

    // The next record with data bytes into decoded, its bytes (and the
    // checksum byte after them) stored at into, record_buffer_size bytes of
    // room; false at the end of the input.
    bool next(decoded_line &decoded, unsigned char *into);
    bool next(decoded_line &decoded) { return next(decoded, record_); }
    // The data bytes of the record next(decoded) returned.
    const unsigned char *bytes() const { return record_; }

    // A sound data record whole at the front of the input's buffer,
    // decoded into into as next() would; 0 when the front is anything
    // else, which next() then takes the ordinary way.  skip() passes the
    // record.
    std::size_t whole_record(unsigned char *into, decoded_line &decoded)
    {
        const std::string_view text = in_.buffered_text();
        if (text.empty())
            return 0;
        return srec_ ? decode_srec_data_line(text.data(), text.size(), into, decoded)
                     : decode_ihex_data_line(text.data(), text.size(), into, ihex_, decoded);
    }
    void skip(std::size_t taken) { in_.skip(taken); }

    // Back to the first line for the next pass, Intel HEX base 0 again.
    void rewind();

private:
    kit::stream &in_;
    bool srec_;
    ihex_state ihex_;
    // Where a line that straddles two fills of the input is put together;
    // every other line is decoded where it lies in the input's buffer.
    char line_[line_buffer_size];
    unsigned char record_[record_buffer_size];
};

// Pass 1: the address of the first data record, if there is one.
std::optional<std::int32_t> first_record_address(data_records &records);

// Pass 2: the image from start on, every gap filled with 0xFF and a record
// below the image's end appended as it is (there is no seeking).  Returns
// the number of bytes written, 32-bit and wrapping.
std::uint32_t write_image(data_records &records, kit::stream &image, std::uint32_t start);

}  // namespace recflat

#endif

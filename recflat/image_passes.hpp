// The steps of a conversion: which format the file is in, then two passes
// over it, the first for the address of the first data record, the second
// for the image.  The image is never held in memory.
#ifndef RECFLAT_IMAGE_PASSES_HPP
#define RECFLAT_IMAGE_PASSES_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hex_record.hpp"
#include "ihex_decoder.hpp"
#include "srec_decoder.hpp"
#include "streams.hpp"

namespace recflat {

// The format mark of the first line whose second and third characters are
// hex digits: 'S', ':' or 0 for none.  Leaves the input
// where it stopped.
char detect_format(kit::stream &in);

// The two formats a file may be in.
enum class record_format { srec, ihex };

// The data records of one pass over the input, decoded by its format.  A
// bad record ends the run with its message.
class data_records {
public:
    data_records(kit::stream &in, char format_mark)
        : in_(in), format_(format_mark == 'S' ? record_format::srec : record_format::ihex)
    {
    }
    record_format format() const { return format_; }

    // The next record with data bytes into decoded, its bytes (and the
    // checksum byte after them) stored at into, record_buffer_size bytes of
    // room; false at the end of the input.
    bool next(decoded_line &decoded, unsigned char *into)
    {
        return format_ == record_format::srec ? next_of<record_format::srec>(decoded, into)
                                              : next_of<record_format::ihex>(decoded, into);
    }
    bool next(decoded_line &decoded) { return next(decoded, record_); }

    // next() for a caller that knows the format: the loop over every
    // record of a large file is compiled for each format, so that no record
    // asks which it is.
    template <record_format format>
    bool next_of(decoded_line &decoded, unsigned char *into)
    {
        for (;;) {
            // Lines whole in the buffer are decoded there; one that
            // straddles two fills is put together first.
            const std::string_view text = in_.buffered_lines();
            if (text.empty()) {
                kit::text_line line;
                if (!in_.next_line(line, line_, sizeof line_))
                    return false;
                decode<format>(line.data, line.size, into, decoded);
                if (decoded.fault != record_fault::none)
                    end_on_bad_record(decoded.fault, line);
            } else {
                const std::size_t taken = decode<format>(text.data(), text.size(), into, decoded);
                in_.skip(taken);
                if (decoded.fault != record_fault::none)
                    end_on_bad_line(decoded.fault, text.data(), taken);
            }
            if (decoded.count > 0) {
                if constexpr (format == record_format::ihex)
                    note_data_record(ihex_, decoded);
                return true;
            }
        }
    }

    // Back to the first line for the next pass, Intel HEX base 0 again.
    void rewind();

private:
    [[noreturn]] static void end_on_bad_line(record_fault fault, const char *text, std::size_t taken);

    // Decodes the line at the front of text; returns the bytes it takes.
    template <record_format format>
    std::size_t decode(const char *text, std::size_t size, unsigned char *into, decoded_line &decoded)
    {
        if constexpr (format == record_format::srec)
            return decode_srec(text, size, into, decoded);
        else
            return decode_ihex(text, size, into, ihex_, decoded);
    }

    kit::stream &in_;
    record_format format_;
    ihex_state ihex_;
    // Where a line that straddles two fills of the input is put together;
    // every other line is decoded where it lies in the input's buffer.
    char line_[line_limit + 1];
    unsigned char record_[record_buffer_size];
};

// Pass 1: the address of the first data record, if there is one.
std::optional<std::uint32_t> first_record_address(data_records &records);

struct written_image {
    std::uint64_t size = 0;  // bytes written
    // False when a record started below the end of the one before it: the
    // records do not rise, and the image is to be laid out by address.
    bool rising = true;
};

// Pass 2 for records that rise: the image from start on (the first
// record's address less the bias, which may lie below 0), every gap filled
// with 0xFF; a record below the image's end, as a negative bias leaves it,
// goes on where the image ends.  Stops at the first record that does not
// rise.
written_image write_image(data_records &records, kit::stream &image, std::int64_t start);

// The image of records that do not rise, on a regular file: from the
// lowest data address less the bias to the highest record end, each record
// at its address, 0xFF where none gives a byte, the later record in the
// file where records overlap.  Bytes before the image's start (a negative
// bias) are dropped.  Reads the input twice more; returns the size.  Any
// other output ends the run with "write error": it cannot be laid out.
std::uint64_t lay_out_image(data_records &records, kit::stream &image, std::int32_t bias);

}  // namespace recflat

#endif

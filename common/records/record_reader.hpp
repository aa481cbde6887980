// The records of a hex file, one pass at a time: each line decoded by the
// file's format where it lies in the input's buffer.
#ifndef KIT_RECORDS_RECORD_READER_HPP
#define KIT_RECORDS_RECORD_READER_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "records/hex_record.hpp"
#include "records/ihex_decoder.hpp"
#include "records/srec_decoder.hpp"
#include "io/input.hpp"

namespace kit {

// The two formats a file may be in.
enum class record_format { srec, ihex };

// The format of the first line whose second and third characters are hex
// digits, however many lines stand before it: S-records for an "S", Intel
// HEX for a ":", none for any other mark or no such line.  Leaves the
// input where it stopped.
std::optional<record_format> detect_format(input &in);

// The data records of one pass over the input, decoded by its format.  A
// bad record is the caller's to report: it comes back with its fault, and
// its line stays at bad_line().
class data_records {
public:
    data_records(input &in, record_format format) : in_(in), format_(format) {}
    record_format format() const { return format_; }

    // The next record with data bytes into decoded, its bytes (and the
    // checksum byte after them) stored at into, record_buffer_size bytes of
    // room, or a bad record (decoded.fault); false at the end of the input.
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
                text_line line;
                if (!in_.next_line(line, line_, sizeof line_))
                    return false;
                decode<format>(line.data, line.size, into, decoded);
                if (decoded.fault != record_fault::none) [[unlikely]] {
                    bad_line_ = line;
                    return true;
                }
            } else {
                const std::size_t taken = decode<format>(text.data(), text.size(), into, decoded);
                in_.skip(taken);
                if (decoded.fault != record_fault::none) [[unlikely]] {
                    note_bad_line(text.data(), taken);
                    return true;
                }
            }
            if (decoded.entry) [[unlikely]]
                entry_ = static_cast<std::uint32_t>(decoded.address);
            if (decoded.count > 0) {
                if constexpr (format == record_format::ihex)
                    note_data_record(ihex_, decoded);
                return true;
            }
        }
    }

    // The data records whole in the input's buffer that go on from address
    // without a gap, decoded into out (room bytes) until stop bytes are
    // stored (decode_run()); returns the bytes stored.  The line after them
    // is for next_of_or_exit().
    template <record_format format>
    std::size_t next_run(std::uint32_t address, unsigned char *out, std::size_t room, std::size_t stop)
    {
        const std::string_view text = in_.buffered_lines();
        const run_taken run = format == record_format::srec
                                  ? decode_srec_run(text.data(), text.size(), address, out, room, stop)
                                  : decode_ihex_run(text.data(), text.size(), address, out, room, stop, ihex_);
        in_.skip(run.text);
        return run.stored;
    }

    // The line of the bad record next() last returned, valid until the
    // next read.
    const text_line &bad_line() const { return bad_line_; }
    // The program's entry as the start address records read so far give
    // it: the last one's.
    std::optional<std::uint32_t> entry() const { return entry_; }

    // Back to the first line for the next pass, Intel HEX base 0 again.
    void rewind();

private:
    void note_bad_line(const char *text, std::size_t taken);

    // Decodes the line at the front of text; returns the bytes it takes.
    template <record_format format>
    std::size_t decode(const char *text, std::size_t size, unsigned char *into, decoded_line &decoded)
    {
        if constexpr (format == record_format::srec)
            return decode_srec(text, size, into, decoded);
        else
            return decode_ihex(text, size, into, ihex_, decoded);
    }

    input &in_;
    record_format format_;
    ihex_state ihex_;
    text_line bad_line_;
    std::optional<std::uint32_t> entry_;
    // Where a line that straddles two fills of the input is put together;
    // every other line is decoded where it lies in the input's buffer.
    char line_[line_limit + 1];
    unsigned char record_[record_buffer_size];
};

}  // namespace kit

#endif

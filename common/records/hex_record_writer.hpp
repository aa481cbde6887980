// An image as Intel HEX: data records (type 00) of 16 bytes from a start
// address, the last one shorter where the image ends, then the end record.
// Past 64 KiB an extended linear address record (type 04) gives the upper
// 16 bits of the addresses after it, and a record never reaches across a
// 64 KiB boundary, so that every reader places the bytes where they belong.
// Or, with --srec, as Motorola S-records of the smallest type that holds
// the highest address; with --record-size, records of another length; with
// --entry, the program's start address before the end or in it.
#ifndef KIT_RECORDS_HEX_RECORD_WRITER_HPP
#define KIT_RECORDS_HEX_RECORD_WRITER_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "io/output.hpp"

namespace kit {

inline constexpr int record_bytes = 16;

inline constexpr unsigned data_record = 0x00;
inline constexpr unsigned linear_address_record = 0x04;

// Characters of a record line for count bytes, line feed included.
constexpr std::size_t record_length(int count)
{
    return 12 + 2 * static_cast<std::size_t>(count);
}

inline constexpr std::string_view end_record = ":00000001FF\n";
inline constexpr unsigned start_linear_address_record = 0x05;

// Characters of the longest S-record line for count bytes (S3), line
// feed included.
constexpr std::size_t longest_srec_line(int count)
{
    return 2 + 2 + 8 + 2 * static_cast<std::size_t>(count) + 2 + 1;
}

// The longest line of either format, CR LF included.
inline constexpr std::size_t longest_line = longest_srec_line(255) + 1;

// How the records are to be written.
struct record_options {
    int record_size = record_bytes;  // data bytes a record, 1 to 255
    // S-records, with this many address bytes (2, 3 or 4); 0 for Intel HEX.
    int srec_address_bytes = 0;
    std::optional<std::uint32_t> entry;  // the program's start address
};

// The S-record address length for an image whose highest address is
// highest: S1 up to 0xFFFF, S2 up to 0xFFFFFF, else S3; S3 where the
// size is not known before the image is read.
int srec_address_bytes_for(std::optional<std::uint64_t> highest);

// An S-record line: "S", type, count, the address in address_bytes bytes,
// the data, the checksum, LF (CR LF with cr_lf).  Returns the end.
char *format_srec(char type, int address_bytes, std::uint32_t address, const unsigned char *bytes, int count,
                  bool cr_lf, char *line);

// Writes the line of a record of the given type for count (0 to 255) bytes
// with the 16-bit address field, ending in LF, or in CR LF for a line
// formatted straight into a text stream's buffer.  Returns the end of the
// line; no NUL is written.
char *format_record(unsigned type, std::uint32_t address_field, const unsigned char *bytes, int count, bool cr_lf,
                    char *line);

// The data record of block's first count (1 to 16) bytes at address, whose
// field shows only its low 16 bits.
char *format_data_record(const unsigned char *block, int count, std::uint32_t address, char *line);

// The extended linear address record that sets the upper 16 bits of the
// addresses after it to those of address.
char *format_linear_address_record(std::uint32_t address, char *line);

// Start address in, records out.  The bytes come in chunks of 16 blocks of
// 16 bytes (a caller's progress display may stand before each, so that a
// write that fails has been preceded by exactly the displays due).  A
// block that meets a 64 KiB boundary is written as two records, the first
// ending there.
class hex_record_writer {
public:
    static constexpr std::size_t chunk_bytes = 16 * record_bytes;

    // out is open: whether it is text and shown line by line is read here.
    hex_record_writer(output &out, std::uint32_t start, const record_options &options = {})
        : out_(out), address_(start), options_(options), cr_lf_(out.is_text()), line_by_line_(out.line_by_line())
    {
    }

    // 16 records' bytes: the chunks the counter shows before.
    std::size_t chunk_size() const { return 16 * static_cast<std::size_t>(options_.record_size); }

    // The records of up to chunk_size() bytes; every chunk but the last is
    // full, so the counter shows before every 16 records: 0000, 0100, ...
    void write_chunk(const unsigned char *data, std::size_t n);
    // The records after this go on from address: a new run of bytes, cut
    // into blocks from there.
    void start_run(std::uint32_t address) { address_ = address; }
    void write_end();

    // 32-bit and wrapping, as the summary shows it.
    std::uint32_t bytes_taken() const { return taken_; }

private:
    std::size_t most_block_text() const;
    bool is_usual_chunk(std::size_t n) const;
    void write_usual_chunk(const unsigned char *data);
    void write_line(unsigned type, std::uint32_t address_field, const unsigned char *bytes, int count);
    void write_srec_line(char type, std::uint32_t address, const unsigned char *bytes, int count);
    void begin_line();
    void end_line();

    output &out_;
    std::uint32_t address_;
    record_options options_;
    // Of the last data record written; a reader starts from 0.
    std::uint32_t upper_bits_ = 0;
    std::uint32_t taken_ = 0;
    bool cr_lf_;         // a text stream: each line ends in CR LF as it is formatted
    bool line_by_line_;  // a terminal: each line is written out as it comes
};

}  // namespace kit

#endif

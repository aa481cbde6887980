#include "records/hex_record_writer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "io/progress.hpp"

namespace kit {

namespace {

// Both upper-case digits of every byte value, so that a byte costs one
// two-byte copy instead of a formatted conversion.
constexpr auto upper_hex_pairs = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 512> t{};
    for (unsigned v = 0; v < 256; ++v) {
        t[2 * v] = digits[v >> 4];
        t[2 * v + 1] = digits[v & 0xF];
    }
    return t;
}();

char *put_pair(char *p, unsigned byte)
{
    std::memcpy(p, &upper_hex_pairs[2 * (byte & 0xFF)], 2);
    return p + 2;
}

// The digits of n data bytes, their sum added to sum, unrolled in steps
// of 16 bytes.
inline char *put_data_pairs(char *p, const unsigned char *bytes, int n, unsigned &sum)
{
#pragma GCC unroll 16
    for (int i = 0; i < n; ++i) {
        sum += bytes[i];
        p = put_pair(p, bytes[i]);
    }
    return p;
}

// A data record of count bytes, its loop compiled whole.
template <int count>
char *data_record_line(std::uint32_t address, const unsigned char *bytes, bool cr_lf, char *line)
{
    const unsigned high = (address >> 8) & 0xFF;
    const unsigned low = address & 0xFF;
    unsigned sum = static_cast<unsigned>(count) + high + low;
    char *p = line;
    *p++ = ':';
    p = put_pair(p, static_cast<unsigned>(count));
    p = put_pair(p, high);
    p = put_pair(p, low);
    p = put_pair(p, data_record);
    for (int i = 0; i < count; ++i) {
        sum += bytes[i];
        p = put_pair(p, bytes[i]);
    }
    p = put_pair(p, 0u - sum);
    if (cr_lf)
        *p++ = '\r';
    *p++ = '\n';
    return p;
}

// A record line of any type and length, its data 16 bytes a step.
inline char *record_line(unsigned type, std::uint32_t address_field, const unsigned char *bytes, int count, bool cr_lf,
                         char *line)
{
    const unsigned high = (address_field >> 8) & 0xFF;
    const unsigned low = address_field & 0xFF;
    unsigned sum = static_cast<unsigned>(count) + high + low + type;
    char *p = line;
    *p++ = ':';
    p = put_pair(p, static_cast<unsigned>(count));
    p = put_pair(p, high);
    p = put_pair(p, low);
    p = put_pair(p, type);
    p = put_data_pairs(p, bytes, count, sum);
    p = put_pair(p, 0u - sum);
    if (cr_lf)
        *p++ = '\r';
    *p++ = '\n';
    return p;
}

}  // namespace

char *format_record(unsigned type, std::uint32_t address_field, const unsigned char *bytes, int count, bool cr_lf,
                    char *line)
{
    return record_line(type, address_field, bytes, count, cr_lf, line);
}

char *format_data_record(const unsigned char *block, int count, std::uint32_t address, char *line)
{
    return format_record(data_record, address, block, count, false, line);
}

char *format_linear_address_record(std::uint32_t address, char *line)
{
    const unsigned char upper[2] = {static_cast<unsigned char>(address >> 24),
                                    static_cast<unsigned char>(address >> 16)};
    return format_record(linear_address_record, 0, upper, 2, false, line);
}

int srec_address_bytes_for(std::optional<std::uint64_t> highest)
{
    if (!highest || *highest > 0xFFFFFF)
        return 4;
    return *highest > 0xFFFF ? 3 : 2;
}

namespace {

// An S-record line, its data 16 bytes a step.
inline char *srec_line(char type, int address_bytes, std::uint32_t address, const unsigned char *bytes, int count,
                       bool cr_lf, char *line)
{
    const unsigned record_count = static_cast<unsigned>(address_bytes + count + 1);
    unsigned sum = record_count;
    char *p = line;
    *p++ = 'S';
    *p++ = type;
    p = put_pair(p, record_count);
    for (int i = address_bytes - 1; i >= 0; --i) {
        const unsigned byte = (address >> (8 * i)) & 0xFF;
        sum += byte;
        p = put_pair(p, byte);
    }
    p = put_data_pairs(p, bytes, count, sum);
    p = put_pair(p, ~sum);
    if (cr_lf)
        *p++ = '\r';
    *p++ = '\n';
    return p;
}

}  // namespace

char *format_srec(char type, int address_bytes, std::uint32_t address, const unsigned char *bytes, int count,
                  bool cr_lf, char *line)
{
    return srec_line(type, address_bytes, address, bytes, count, cr_lf, line);
}

namespace {

// Where the records stand while a chunk is formatted, held apart from the
// writer's members, which the lines' bytes might overwrite as far as the
// compiler can tell.
struct record_position {
    std::uint32_t address;
    std::uint32_t upper_bits;  // of the last data record written
};

// The lines of one block of Intel HEX.  A record across a 64 KiB boundary
// would put its bytes past the boundary at the start of the segment it
// began in: its part from the boundary on is a record of its own.  Each
// part follows the extended linear address record its upper bits need.
inline char *ihex_block_lines(record_position &at, const unsigned char *block, int count, bool cr_lf, char *p)
{
    while (count > 0) {
        if (at.address >> 16 != at.upper_bits) {
            at.upper_bits = at.address >> 16;
            const unsigned char upper[2] = {static_cast<unsigned char>(at.address >> 24),
                                            static_cast<unsigned char>(at.address >> 16)};
            p = record_line(linear_address_record, 0, upper, 2, cr_lf, p);
        }
        const int part = static_cast<int>(
            std::min<std::uint32_t>(static_cast<std::uint32_t>(count), 0x10000 - (at.address & 0xFFFF)));
        p = record_line(data_record, at.address, block, part, cr_lf, p);
        // Unsigned, so that passing 0xFFFFFFFF wraps as 32-bit arithmetic does.
        at.address += static_cast<std::uint32_t>(part);
        block += part;
        count -= part;
    }
    return p;
}

// The lines of n bytes of Intel HEX in blocks of size.
inline char *ihex_lines(record_position &at, const unsigned char *data, std::size_t n, std::size_t size, bool cr_lf,
                        char *p)
{
    for (std::size_t used = 0; used < n; used += size)
        p = ihex_block_lines(at, data + used, static_cast<int>(std::min(size, n - used)), cr_lf, p);
    return p;
}

// The lines of n bytes of S-records in blocks of size; an S-record holds
// the whole address and never splits.
inline char *srec_lines(record_position &at, char type, int address_bytes, const unsigned char *data, std::size_t n,
                        std::size_t size, bool cr_lf, char *p)
{
    for (std::size_t used = 0; used < n; used += size) {
        const int count = static_cast<int>(std::min(size, n - used));
        p = srec_line(type, address_bytes, at.address, data + used, count, cr_lf, p);
        at.address += static_cast<std::uint32_t>(count);
    }
    return p;
}

}  // namespace

// The most characters one block's lines take: a data record cut in two
// and the address record between them (Intel HEX), or the longest
// S-record, each line with its CR LF.
std::size_t hex_record_writer::most_block_text() const
{
    const int size = options_.record_size;
    const std::size_t cr = cr_lf_ ? 1 : 0;
    if (options_.srec_address_bytes != 0)
        return longest_srec_line(size) + cr;
    return record_length(size) + record_length(0) + record_length(2) + 3 * cr;
}

// A whole chunk of 16-byte Intel HEX records inside one 64 KiB segment, as
// nearly every chunk is: the special path of the usual record, kept for
// its measured gain (at 64 MiB an image to records takes some 13 % less CPU time, the
// median of 24 runs, and 31 % fewer instructions than with the general
// path alone).  The general path serves every other chunk: the loops it
// replaced, compiled for each S-record address length and the usual record
// length, gained only some 6 % for S-records.
bool hex_record_writer::is_usual_chunk(std::size_t n) const
{
    return n == chunk_bytes && options_.record_size == record_bytes && options_.srec_address_bytes == 0 &&
           !line_by_line_ && address_ >> 16 == upper_bits_ && (address_ & 0xFFFF) <= 0x10000 - chunk_bytes;
}

void hex_record_writer::write_usual_chunk(const unsigned char *data)
{
    const std::size_t line = record_length(record_bytes) + (cr_lf_ ? 1 : 0);
    char *const start = reinterpret_cast<char *>(out_.room_for(chunk_bytes / record_bytes * line));
    const bool cr_lf = cr_lf_;
    std::uint32_t address = address_;
    char *p = start;
    for (std::size_t used = 0; used < chunk_bytes; used += record_bytes) {
        p = data_record_line<record_bytes>(address, data + used, cr_lf, p);
        address += record_bytes;
    }
    address_ = address;
    out_.commit(static_cast<std::size_t>(p - start));
}

// A chunk's lines are formatted in one piece of the output; on a terminal
// each block's lines go out as they come, after the display held back.
void hex_record_writer::write_chunk(const unsigned char *data, std::size_t n)
{
    taken_ += static_cast<std::uint32_t>(n);
    if (is_usual_chunk(n)) {
        write_usual_chunk(data);
        return;
    }
    const auto size = static_cast<std::size_t>(options_.record_size);
    const int address_bytes = options_.srec_address_bytes;
    const char srec_type = static_cast<char>('0' + address_bytes - 1);
    const bool cr_lf = cr_lf_;
    record_position at = {address_, upper_bits_};
    for (std::size_t used = 0; used < n;) {
        const std::size_t blocks = line_by_line_ ? 1 : (n - used + size - 1) / size;
        begin_line();
        char *const start = reinterpret_cast<char *>(out_.room_for(blocks * most_block_text()));
        const std::size_t bytes = std::min(n - used, blocks * size);
        char *const p = address_bytes != 0
                            ? srec_lines(at, srec_type, address_bytes, data + used, bytes, size, cr_lf, start)
                            : ihex_lines(at, data + used, bytes, size, cr_lf, start);
        used += bytes;
        out_.commit(static_cast<std::size_t>(p - start));
        end_line();
    }
    address_ = at.address;
    upper_bits_ = at.upper_bits;
}

// A display held back goes before a line that a terminal shows at once.
void hex_record_writer::begin_line()
{
    if (line_by_line_)
        settle_progress();
}

void hex_record_writer::end_line()
{
    if (line_by_line_)
        out_.flush();
}

// Each line is formatted where it is to go out, its CR LF included.
void hex_record_writer::write_line(unsigned type, std::uint32_t address_field, const unsigned char *bytes, int count)
{
    begin_line();
    char *line = reinterpret_cast<char *>(out_.room_for(record_length(count) + (cr_lf_ ? 1 : 0)));
    const char *end = format_record(type, address_field, bytes, count, cr_lf_, line);
    out_.commit(static_cast<std::size_t>(end - line));
    end_line();
}

void hex_record_writer::write_srec_line(char type, std::uint32_t address, const unsigned char *bytes, int count)
{
    begin_line();
    char *line = reinterpret_cast<char *>(out_.room_for(longest_line));
    const char *end = format_srec(type, options_.srec_address_bytes, address, bytes, count, cr_lf_, line);
    out_.commit(static_cast<std::size_t>(end - line));
    end_line();
}

void hex_record_writer::write_end()
{
    const std::uint32_t entry = options_.entry.value_or(0);
    if (options_.srec_address_bytes != 0) {
        // S9, S8 or S7: the end record that matches S1, S2 or S3.
        write_srec_line(static_cast<char>('0' + 11 - options_.srec_address_bytes), entry, nullptr, 0);
        return;
    }
    if (options_.entry) {
        const unsigned char start[4] = {static_cast<unsigned char>(entry >> 24), static_cast<unsigned char>(entry >> 16),
                                        static_cast<unsigned char>(entry >> 8), static_cast<unsigned char>(entry)};
        write_line(start_linear_address_record, 0, start, 4);
    }
    begin_line();
    out_.write(end_record);
    end_line();
}

}  // namespace kit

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
// of 16 bytes as the usual record's loop is compiled whole.
inline char *put_data_pairs(char *p, const unsigned char *bytes, int n, unsigned &sum)
{
#pragma GCC unroll 16
    for (int i = 0; i < n; ++i) {
        sum += bytes[i];
        p = put_pair(p, bytes[i]);
    }
    return p;
}

}  // namespace

char *format_record(unsigned type, std::uint32_t address_field, const unsigned char *bytes, int count, bool cr_lf,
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

// An S-record line; for the usual 16 bytes its loop is compiled for that
// count, as format_record()'s is where it is called with it.
template <int fixed, int fixed_address_bytes = 0>
char *srec_line(char type, int address_bytes, std::uint32_t address, const unsigned char *bytes, int count, bool cr_lf,
                char *line)
{
    if constexpr (fixed != 0)
        count = fixed;
    if constexpr (fixed_address_bytes != 0)
        address_bytes = fixed_address_bytes;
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
    if constexpr (fixed != 0) {
        for (int i = 0; i < fixed; ++i) {
            sum += bytes[i];
            p = put_pair(p, bytes[i]);
        }
    } else {
        p = put_data_pairs(p, bytes, count, sum);
    }
    p = put_pair(p, ~sum);
    if (cr_lf)
        *p++ = '\r';
    *p++ = '\n';
    return p;
}

// An Intel HEX data record of any length, 16 bytes a step.
char *ihex_data_line(std::uint32_t address, const unsigned char *bytes, int count, bool cr_lf, char *line)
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
    p = put_data_pairs(p, bytes, count, sum);
    p = put_pair(p, 0u - sum);
    if (cr_lf)
        *p++ = '\r';
    *p++ = '\n';
    return p;
}

}  // namespace

char *format_srec(char type, int address_bytes, std::uint32_t address, const unsigned char *bytes, int count,
                  bool cr_lf, char *line)
{
    return srec_line<0>(type, address_bytes, address, bytes, count, cr_lf, line);
}

// The lines of a chunk's records, each format's loop compiled for the
// address length and the usual 16 bytes; the address is held apart from
// the member, which the lines' bytes might overwrite as far as the
// compiler can tell.
char *hex_record_writer::ihex_lines(const unsigned char *data, std::size_t n, char *p)
{
    const auto size = static_cast<std::size_t>(options_.record_size);
    const bool cr_lf = cr_lf_;
    std::uint32_t address = address_;
    for (std::size_t used = 0; used < n; used += size) {
        const int count = static_cast<int>(std::min(size, n - used));
        p = ihex_data_line(address, data + used, count, cr_lf, p);
        address += static_cast<std::uint32_t>(count);
    }
    address_ = address;
    return p;
}

template <int address_bytes>
char *hex_record_writer::srec_lines(const unsigned char *data, std::size_t n, char *p)
{
    const auto size = static_cast<std::size_t>(options_.record_size);
    const bool cr_lf = cr_lf_;
    constexpr char type = static_cast<char>('0' + address_bytes - 1);
    std::uint32_t address = address_;
    for (std::size_t used = 0; used < n; used += size) {
        const int count = static_cast<int>(std::min(size, n - used));
        p = count == record_bytes
                ? srec_line<record_bytes, address_bytes>(type, address_bytes, address, data + used, count, cr_lf, p)
                : srec_line<0, address_bytes>(type, address_bytes, address, data + used, count, cr_lf, p);
        address += static_cast<std::uint32_t>(count);
    }
    address_ = address;
    return p;
}

void hex_record_writer::write_chunk(const unsigned char *data, std::size_t n)
{
    taken_ += static_cast<std::uint32_t>(n);
    // A whole chunk of whole 16-byte records inside one 64 KiB segment, as
    // nearly every chunk of Intel HEX is, is formatted in one piece of the
    // output.
    if (n == chunk_bytes && options_.record_size == record_bytes && options_.srec_address_bytes == 0 &&
        !line_by_line_ && address_ >> 16 == upper_bits_ && (address_ & 0xFFFF) <= 0x10000 - chunk_bytes) {
        const std::size_t line = record_length(record_bytes) + (cr_lf_ ? 1 : 0);
        char *start = reinterpret_cast<char *>(out_.room_for(chunk_bytes / record_bytes * line));
        char *p = start;
        for (std::size_t used = 0; used < n; used += record_bytes) {
            p = format_record(data_record, address_, data + used, record_bytes, cr_lf_, p);
            address_ += record_bytes;
        }
        out_.commit(static_cast<std::size_t>(p - start));
        return;
    }
    const auto size = static_cast<std::size_t>(options_.record_size);
    // Records of another size, and S-records, the same way where no record
    // of the chunk meets a 64 KiB boundary (S-records never split there).
    const int address_bytes = options_.srec_address_bytes;
    if (!line_by_line_ && (address_bytes != 0 || (address_ >> 16 == upper_bits_ && (address_ & 0xFFFF) + n <= 0x10000))) {
        const std::size_t line =
            (address_bytes != 0 ? longest_srec_line(options_.record_size) : record_length(options_.record_size)) +
            (cr_lf_ ? 1 : 0);
        char *start = reinterpret_cast<char *>(out_.room_for((n + size - 1) / size * line));
        char *p = start;
        p = address_bytes == 0 ? ihex_lines(data, n, p)
            : address_bytes == 2 ? srec_lines<2>(data, n, p)
            : address_bytes == 3 ? srec_lines<3>(data, n, p)
                                 : srec_lines<4>(data, n, p);
        out_.commit(static_cast<std::size_t>(p - start));
        return;
    }
    for (std::size_t used = 0; used < n;) {
        const int count = static_cast<int>(std::min(size, n - used));
        write_block(data + used, count);
        used += static_cast<std::size_t>(count);
    }
}

// A record across a 64 KiB boundary would put its bytes past the boundary
// at the start of the segment it began in: its part from the boundary on
// is a record of its own.  S-records hold the whole address.
void hex_record_writer::write_block(const unsigned char *block, int count)
{
    if (options_.srec_address_bytes != 0) {
        write_srec_line(static_cast<char>('0' + options_.srec_address_bytes - 1), address_, block, count);
        address_ += static_cast<std::uint32_t>(count);
        return;
    }
    const int before_boundary = static_cast<int>(std::min<std::uint32_t>(
        static_cast<std::uint32_t>(count), 0x10000 - (address_ & 0xFFFF)));
    write_record(block, before_boundary);
    if (before_boundary < count)
        write_record(block + before_boundary, count - before_boundary);
}

void hex_record_writer::write_record(const unsigned char *bytes, int count)
{
    if (address_ >> 16 != upper_bits_) {
        upper_bits_ = address_ >> 16;
        const unsigned char upper[2] = {static_cast<unsigned char>(address_ >> 24),
                                        static_cast<unsigned char>(address_ >> 16)};
        write_line(linear_address_record, 0, upper, 2);
    }
    write_line(data_record, address_, bytes, count);
    // Unsigned, so that passing 0xFFFFFFFF wraps as 32-bit arithmetic does.
    address_ += static_cast<std::uint32_t>(count);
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

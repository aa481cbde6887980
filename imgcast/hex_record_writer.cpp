#include "hex_record_writer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "progress.hpp"

namespace imgcast {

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

// The bytes from address_ on that may be formatted straight into the
// stream's buffer as whole records: those up to the next 64 KiB boundary;
// none where the next record needs an address record first, or where each
// line goes out as a print() call of its own (a terminal).
std::size_t hex_record_writer::bytes_in_place() const
{
    if (out_.flushes_each_print() || address_ >> 16 != upper_bits_)
        return 0;
    return 0x10000 - (address_ & 0xFFFF);
}

void hex_record_writer::write_chunk(const unsigned char *data, std::size_t n)
{
    kit::show_progress(static_cast<std::int32_t>(taken_));
    // As print() would: the hook first, once for the chunk.
    out_.draw_held_back();
    const bool cr_lf = out_.is_text();
    const std::size_t full_line = record_length(record_bytes) + (cr_lf ? 1 : 0);
    std::size_t used = 0;
    while (used < n) {
        std::size_t room = 0;
        char *start = reinterpret_cast<char *>(out_.free_room(room));
        char *p = start;
        // Whole records where they are to go out, while they fit.
        const std::size_t in_place_end = used + std::min(n - used, bytes_in_place());
        while (in_place_end - used >= record_bytes && static_cast<std::size_t>(p - start) + full_line <= room) {
            p = format_record(data_record, address_, data + used, record_bytes, cr_lf, p);
            address_ += record_bytes;
            used += record_bytes;
        }
        out_.commit(static_cast<std::size_t>(p - start));
        if (used == n)
            break;
        // The short last block, the one that meets the buffer's end, the
        // one at a 64 KiB boundary and every one on a terminal: through
        // write(), which writes the buffer out where a line's bytes meet
        // its end (between a line and its CR LF, it may be).
        const int count = static_cast<int>(std::min<std::size_t>(record_bytes, n - used));
        write_block(data + used, count);
        used += static_cast<std::size_t>(count);
    }
    taken_ += static_cast<std::uint32_t>(n);
}

// A record across a 64 KiB boundary would put its bytes past the boundary
// at the start of the segment it began in: its part from the boundary on
// is a record of its own.
void hex_record_writer::write_block(const unsigned char *block, int count)
{
    const int before_boundary = static_cast<int>(std::min<std::uint32_t>(
        static_cast<std::uint32_t>(count), 0x10000 - (address_ & 0xFFFF)));
    write_record(block, before_boundary);
    if (before_boundary < count)
        write_record(block + before_boundary, count - before_boundary);
}

void hex_record_writer::write_record(const unsigned char *bytes, int count)
{
    char line[record_length(record_bytes)];
    if (address_ >> 16 != upper_bits_) {
        upper_bits_ = address_ >> 16;
        write_line(line, format_linear_address_record(address_, line));
    }
    write_line(line, format_data_record(bytes, count, address_, line));
    // Unsigned, so that passing 0xFFFFFFFF wraps as 32-bit arithmetic does.
    address_ += static_cast<std::uint32_t>(count);
}

void hex_record_writer::write_line(const char *line, const char *end)
{
    const std::string_view text(line, static_cast<std::size_t>(end - line));
    // On a terminal each line is a print() call of its own, shown as it
    // comes; the lines are data, ASCII on any console.
    if (out_.flushes_each_print())
        out_.print({kit::verbatim(text)});
    else
        out_.write(text);
}

void hex_record_writer::write_end()
{
    out_.print({kit::verbatim(end_record)});
}

void write_records(kit::stream &in, hex_record_writer &records)
{
    unsigned char spare[hex_record_writer::chunk_bytes];
    std::size_t n = 0;
    while (const unsigned char *chunk = in.next_bytes(sizeof spare, spare, n))
        records.write_chunk(chunk, n);
    records.write_end();
}

}  // namespace imgcast

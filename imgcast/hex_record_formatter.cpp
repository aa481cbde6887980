#include "hex_record_formatter.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "progress.hpp"

namespace imgcast {

namespace {

// Both upper-case digits of every byte value, so that a byte costs one
// two-byte copy instead of a formatted conversion.
constexpr auto hex_pairs = [] {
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
    std::memcpy(p, &hex_pairs[2 * (byte & 0xFF)], 2);
    return p + 2;
}

}  // namespace

char *format_data_record(const unsigned char *block, int count, std::uint32_t address, char *line)
{
    const unsigned high = (address >> 8) & 0xFF;
    const unsigned low = address & 0xFF;
    unsigned sum = static_cast<unsigned>(count) + high + low;
    char *p = line;
    *p++ = ':';
    p = put_pair(p, static_cast<unsigned>(count));
    p = put_pair(p, high);
    p = put_pair(p, low);
    *p++ = '0';
    *p++ = '0';
    for (int i = 0; i < count; ++i) {
        sum += block[i];
        p = put_pair(p, block[i]);
    }
    p = put_pair(p, 0u - sum);
    *p++ = '\n';
    return p;
}

void hex_record_writer::write_chunk(const unsigned char *data, std::size_t n)
{
    kit::show_progress(static_cast<std::int32_t>(taken_));
    char lines[chunk_bytes / record_bytes * data_record_length(record_bytes)];
    char *end = lines;
    for (std::size_t used = 0; used < n; used += record_bytes) {
        const int count = static_cast<int>(std::min<std::size_t>(record_bytes, n - used));
        end = format_data_record(data + used, count, address_, end);
        // Unsigned, so that passing 0x7FFFFFFF wraps as 32-bit arithmetic does.
        address_ += static_cast<std::uint32_t>(count);
    }
    put_lines(lines, static_cast<std::size_t>(end - lines));
    taken_ += static_cast<std::uint32_t>(n);
}

void hex_record_writer::write_end()
{
    put_lines(end_record.data(), end_record.size());
}

// The text stream turns each line feed into CR LF.  On a terminal each line
// is a call of its own, shown as it comes.
void hex_record_writer::put_lines(const char *lines, std::size_t length)
{
    // The lines are data, ASCII on any console.
    if (!out_.flushes_each_print()) {
        out_.print({kit::verbatim(std::string_view(lines, length))});
        return;
    }
    while (length > 0) {
        const auto *lf = static_cast<const char *>(std::memchr(lines, '\n', length));
        const std::size_t line = static_cast<std::size_t>(lf - lines) + 1;
        out_.print({kit::verbatim(std::string_view(lines, line))});
        lines += line;
        length -= line;
    }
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

// What the line decoders share: the strict hex pair, what they found wrong
// with a record, and how a message quotes it.
#ifndef KIT_RECORDS_HEX_RECORD_HPP
#define KIT_RECORDS_HEX_RECORD_HPP

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "io/console.hpp"
#include "io/input.hpp"

namespace kit {

// The size of the driver's record buffer; no decoder stores beyond it.
inline constexpr int record_buffer_size = 256;

enum class record_fault { none, header, checksum, data };

// What a decoder read from one line.
struct decoded_line {
    std::int16_t count = 0;    // data bytes; 0: no data
    std::int32_t address = 0;  // of the first data byte, an Intel HEX base added
    record_fault fault = record_fault::none;
    // A sound start address record (Intel HEX 03 or 05, an S7, S8 or S9
    // whose address is not 0): address is the program's entry.
    bool entry = false;
};

// Bad records' messages: "<kind> error = \"%s\"\n" with the whole line as read.
namespace record_text {
using namespace std::string_view_literals;
inline constexpr auto header_error_head = "header error = \""sv;
inline constexpr auto checksum_error_head = "checksum error = \""sv;
inline constexpr auto data_error_head = "data error = \""sv;
inline constexpr auto record_error_tail = "\"\n"sv;
}  // namespace record_text

// "<kind> error = \"<line>\"\n", the line quoted as read (its CR LF as LF,
// up to a NUL in it), in three pieces for a message; fault is never none.
struct bad_record_text {
    print_part head;
    print_part line;
    print_part tail;
};
bad_record_text bad_record_message(record_fault fault, const text_line &line);

// The longest line taken whole, longer than any valid record of either
// format (521 characters); a longer line comes in pieces of this many
// bytes, each taken as a line.
inline constexpr std::size_t line_limit = 1023;

// The bytes the line at the front of text takes, as the stream's line
// reading takes it: up to and with its LF, a CR LF counting as one byte
// against line_limit, or a piece of line_limit bytes of a longer line; all
// of text where it holds no LF (the input's last line).
std::size_t line_extent(const char *text, std::size_t size);

// Every pair of characters, indexed by the first in the low byte and the
// second in the high one: the pair's byte value, plus pair_not_hex when
// either is not a hex digit.  The flag sits above any sum of a record's
// bytes (at most 256 of 255), so one addition a pair gathers both the
// checksum and a count of the pairs that were not hex.
inline constexpr std::uint32_t pair_not_hex = 0x10000;
extern const std::array<std::uint32_t, 65536> hex_pair_value;

// The table's entry for the pair at text.
inline std::uint32_t hex_pair_entry(const char *text)
{
    std::uint16_t index;
    std::memcpy(&index, text, 2);
    if constexpr (std::endian::native == std::endian::big)
        index = static_cast<std::uint16_t>(index >> 8 | index << 8);
    return hex_pair_value[index];
}

// Stores pair i of text as out[i] and returns its entry, flag and all.
inline std::uint32_t store_pair(const char *text, std::size_t i, unsigned char *out)
{
    const std::uint32_t entry = hex_pair_entry(text + 2 * i);
    out[i] = static_cast<unsigned char>(entry);
    return entry;
}

// Decodes the 2 * n hex digits at text into n bytes at out (n at most
// 256) and adds the bytes to sum (only its low byte is meant).  False when
// any character is not a hex digit; out and sum are then meaningless.  A
// load, a look-up, an addition and a store a pair: the loop is bound by its
// loads, which is why the decoders are compiled without the loop
// vectorizer, whose gathers of two-byte pairs cost more than they save.
inline bool decode_hex(const char *text, std::size_t n, unsigned char *out, unsigned &sum)
{
    std::uint32_t total = 0;
#pragma GCC unroll 4
    for (std::size_t i = 0; i < n; ++i)
        total += store_pair(text, i, out);
    sum += total;
    return total < pair_not_hex;
}

// decode_hex() for a field of n pairs known when compiled (a header, the
// usual record's data), read in straight code.
template <std::size_t n>
inline bool decode_hex(const char *text, unsigned char *out, unsigned &sum)
{
    std::uint32_t total = 0;
#pragma GCC unroll 32
    for (std::size_t i = 0; i < n; ++i)
        total += store_pair(text, i, out);
    sum += total;
    return total < pair_not_hex;
}

// The pairs of the usual record: 16 data bytes and the checksum.
inline constexpr std::size_t usual_stored = 17;

// decode_hex() of a record's stored pairs, the usual count in straight code.
[[gnu::always_inline]] inline bool decode_stored(const char *text, std::size_t n, unsigned char *out, unsigned &sum)
{
    return n == usual_stored ? decode_hex<usual_stored>(text, out, sum) : decode_hex(text, n, out, sum);
}

// The length of the line end at text[at] (LF or CR LF), at < size, in
// size bytes of text; 0 when something else stands there: a decoder takes
// a record's line from its count only when the line ends right behind it.
inline std::size_t line_end_length(const char *text, std::size_t size, std::size_t at)
{
    if (text[at] == '\n')
        return 1;
    if (text[at] == '\r' && size > at + 1 && text[at + 1] == '\n')
        return 2;
    return 0;
}

// The bytes a decoded line takes: a sound record that ends at record_end
// (0 for any other line) takes its line end right behind it, which saves
// the search for it; every other line takes what line_extent() says.
inline std::size_t line_taken(const char *text, std::size_t size, std::size_t record_end)
{
    if (record_end != 0 && record_end < size)
        if (const std::size_t line_end = line_end_length(text, size, record_end))
            return record_end + line_end;
    return line_extent(text, size);
}

// What a run of records took: the image bytes it stored and the text its
// lines held.
struct run_taken {
    std::size_t stored = 0;
    std::size_t text = 0;
};

// The usual file's records, taken in one loop: the sound data records at
// the front of text (whole lines of the input's buffer) that go on from
// address without a gap, decoded by decode_line each straight behind the
// one before it in out, while room still holds the largest record and
// fewer than stop bytes are stored.  taken(decoded) is told of each.  Any
// other line ends the run before it, for the caller to read alone, so
// that every rule is the one-line path's.
template <typename Decode, typename Taken>
run_taken decode_run(const char *text, std::size_t size, std::uint32_t address, unsigned char *out, std::size_t room,
                     std::size_t stop, Decode decode_line, Taken taken)
{
    if (room < record_buffer_size || stop == 0)
        return {};
    // Few live values, so that the decoding keeps its own in registers:
    // the next record goes to q while q is at or before last.
    const char *p = text;
    const char *const end = text + size;
    unsigned char *q = out;
    unsigned char *const last = out + std::min(room - record_buffer_size, stop - 1);
    while (p < end && q <= last) {
        decoded_line decoded;
        const std::size_t line = decode_line(p, static_cast<std::size_t>(end - p), q, decoded);
        if (decoded.fault != record_fault::none || decoded.count <= 0 ||
            static_cast<std::uint32_t>(decoded.address) != address)
            break;
        taken(decoded);
        p += line;
        q += decoded.count;
        address += static_cast<std::uint32_t>(decoded.count);
    }
    return {static_cast<std::size_t>(q - out), static_cast<std::size_t>(p - text)};
}

}  // namespace kit

#endif

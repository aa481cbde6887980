#include "records/srec_decoder.hpp"

#include <array>
#include <cstdint>

namespace kit {

namespace {

// The four bytes at bytes, most significant first.
std::uint32_t big_endian_word(const unsigned char *bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// Address bytes by the type in column 1: 2, 3 or 4 for a record; 0 for a
// line skipped untested (S0, S5, S6, a type that is not a digit at all);
// refused for S4, which no valid file has: a damaged data record, which
// must not be skipped.
constexpr std::uint8_t refused = 0xFF;
constexpr auto address_length = [] {
    std::array<std::uint8_t, 256> table{};
    table['1'] = table['9'] = 2;
    table['2'] = table['8'] = 3;
    table['3'] = table['7'] = 4;
    table['4'] = refused;
    return table;
}();

// The fields of a record whose type has address_bytes of address, the
// line at the front of text, which may go on past the line (size bounds
// the reading only).  Pairs are strict, so the count and address are
// exactly the pairs at their fixed columns, and the LF that ends a short
// line, or its CR, is no hex digit: it fails the field it cuts as the end
// of the text would.  record_end is where a record whose every column was
// read and sound ends; 0 for any other line.  Compiled for each address
// length, so that the header is read in straight code.
template <std::size_t address_bytes>
[[gnu::always_inline]] inline decoded_line decode_record(const char *line, std::size_t size, unsigned char *record,
                                                        std::size_t &record_end)
{
    constexpr std::size_t data_column = 4 + 2 * address_bytes;
    if (size < data_column)
        return {0, 0, record_fault::header};
    // The count and the address end the header's five bytes, so that the
    // address is one big-endian word of its last four.
    unsigned char header[5] = {};
    unsigned sum = 0;
    const bool header_strict = decode_hex<1 + address_bytes>(line + 2, header + 4 - address_bytes, sum);
    const std::size_t count = header[4 - address_bytes];
    // A count below the address length would leave a negative number of
    // pairs to read.
    if (!header_strict || count < address_bytes)
        return {0, 0, record_fault::header};
    const std::uint32_t address = big_endian_word(header + 1) & (~std::uint32_t{0} >> (32 - 8 * address_bytes));
    const auto record_address = static_cast<std::int32_t>(address);

    // Data bytes and the checksum byte: at most 253 of them.
    const std::size_t stored = count - address_bytes;
    if (size < data_column + 2 * stored)
        return {0, record_address, record_fault::checksum};
    if (!decode_stored(line + data_column, stored, record, sum) || (sum & 0xFF) != 0xFF)
        return {0, record_address, record_fault::checksum};
    record_end = data_column + 2 * stored;
    // A count equal to the address length leaves no checksum byte, and no
    // data.
    return {static_cast<std::int16_t>(stored == 0 ? 0 : stored - 1), record_address, record_fault::none};
}

// The fields of the line at the front of text, by its type in column 1.
decoded_line decode_record_of_type(const char *line, std::size_t size, unsigned char *record,
                                   std::size_t &record_end)
{
    switch (size < 2 ? 0 : address_length[static_cast<unsigned char>(line[1])]) {
    case 2:
        return decode_record<2>(line, size, record, record_end);
    case 3:
        return decode_record<3>(line, size, record, record_end);
    case 4:
        return decode_record<4>(line, size, record, record_end);
    case refused:
        return {0, 0, record_fault::header};
    default:
        return {};
    }
}

// The end records S7, S8 and S9 carry the program's entry; an address of 0
// is what a file without one writes there.
decoded_line decode_fields(const char *line, std::size_t size, unsigned char *record, std::size_t &record_end)
{
    record_end = 0;
    if (size == 0 || line[0] != 'S')
        return {};
    decoded_line decoded = decode_record_of_type(line, size, record, record_end);
    if (size >= 2 && line[1] >= '7' && line[1] <= '9' && decoded.fault == record_fault::none && decoded.address != 0)
        decoded.entry = true;
    return decoded;
}

}  // namespace

std::size_t decode_srec(const char *text, std::size_t size, unsigned char *record, decoded_line &decoded)
{
    std::size_t record_end;
    decoded = decode_fields(text, size, record, record_end);
    return line_taken(text, size, record_end);
}

namespace {

// A run of records of one type, the usual file: its loop is compiled for
// the address length, the record read in line.
template <std::size_t address_bytes>
run_taken srec_run(const char *text, std::size_t size, std::uint32_t address, unsigned char *out, std::size_t room,
                   std::size_t stop)
{
    constexpr char type = static_cast<char>('0' + address_bytes - 1);
    return decode_run(
        text, size, address, out, room, stop,
        [](const char *line, std::size_t line_size, unsigned char *record, decoded_line &decoded) {
            std::size_t record_end = 0;
            decoded = line_size >= 2 && line[0] == 'S' && line[1] == type
                          ? decode_record<address_bytes>(line, line_size, record, record_end)
                          : decoded_line{};
            return line_taken(line, line_size, record_end);
        },
        [](const decoded_line &) {});
}

}  // namespace

run_taken decode_srec_run(const char *text, std::size_t size, std::uint32_t address, unsigned char *out,
                          std::size_t room, std::size_t stop)
{
    switch (size < 2 || text[0] != 'S' ? 0 : address_length[static_cast<unsigned char>(text[1])]) {
    case 2:
        return srec_run<2>(text, size, address, out, room, stop);
    case 3:
        return srec_run<3>(text, size, address, out, room, stop);
    case 4:
        return srec_run<4>(text, size, address, out, room, stop);
    default:
        return {};
    }
}

}  // namespace kit

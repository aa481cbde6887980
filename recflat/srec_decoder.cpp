#include "srec_decoder.hpp"

namespace recflat {

namespace {

// Address bytes by the type in column 1; 0 for a line skipped untested:
// S0, S4, S5, S6, and a type that is not a digit at all.
std::size_t address_length(char type)
{
    switch (type) {
    case '1':
    case '9':
        return 2;
    case '2':
    case '8':
        return 3;
    case '3':
    case '7':
        return 4;
    default:
        return 0;
    }
}

// The line's fields, length bytes of it.  Pairs are strict, so the count
// and address are exactly the pairs at their fixed columns; a LF, or the
// CR of a CR LF, is no hex digit and so ends every field it cuts.
decoded_line decode_fields(const char *line, std::size_t length, unsigned char *record)
{
    if (length == 0 || line[0] != 'S')
        return {};
    const std::size_t address_bytes = length < 2 ? 0 : address_length(line[1]);
    if (address_bytes == 0)
        return {};

    const std::size_t data_column = 4 + 2 * address_bytes;
    if (length < data_column)
        return {0, 0, record_fault::header};
    unsigned char header[5];
    unsigned sum = 0;
    const bool header_strict = decode_hex(line + 2, 1 + address_bytes, header, sum);
    const std::size_t count = header[0];
    // A count below the address length would leave a negative number of
    // pairs to read.
    if (!header_strict || count < address_bytes)
        return {0, 0, record_fault::header};
    std::uint32_t address = 0;
    for (std::size_t i = 1; i <= address_bytes; ++i)
        address = address << 8 | header[i];
    const auto record_address = static_cast<std::int32_t>(address);

    // Data bytes and the checksum byte: at most 253 of them.
    const std::size_t stored = count - address_bytes;
    if (length < data_column + 2 * stored)
        return {0, record_address, record_fault::checksum};
    if (!decode_hex(line + data_column, stored, record, sum) || (sum & 0xFF) != 0xFF)
        return {0, record_address, record_fault::checksum};
    // -1 for a count equal to the address length: no checksum byte.
    return {static_cast<std::int16_t>(static_cast<int>(stored) - 1), record_address, record_fault::none};
}

// Where the count says the record ends and its line end stands right
// behind it, the line's length without a search for its LF; 0 otherwise.
// Only a line whose every column is then tested can be taken so.
std::size_t length_from_count(const char *text, std::size_t size)
{
    if (size < 4 || text[0] != 'S' || address_length(text[1]) == 0)
        return 0;
    // A count that is not two hex digits carries the flag, and is too large.
    const unsigned count = hex_pair_entry(text + 2);
    if (count > 0xFF)
        return 0;
    const std::size_t record_end = 4 + 2 * std::size_t{count};
    if (size <= record_end)
        return 0;
    const std::size_t line_end = line_end_length(text, size, record_end);
    return line_end == 0 ? 0 : record_end + line_end;
}

}  // namespace

std::size_t decode_srec(const char *text, std::size_t size, unsigned char *record, decoded_line &decoded)
{
    // A sound record proves the length: every column up to its end was a
    // hex digit, so no LF came before.
    if (const std::size_t length = length_from_count(text, size)) {
        decoded = decode_fields(text, length, record);
        if (decoded.fault == record_fault::none)
            return length;
    }
    const std::size_t length = line_extent(text, size);
    decoded = decode_fields(text, length, record);
    return length;
}

}  // namespace recflat

#include "srec_decoder.hpp"

#include <cstddef>
#include <cstring>

namespace recflat {

namespace {

// Address bytes by the type in column 1; 0 for a line skipped untested:
// S0, S4, S5, S6, and a type that is not a digit at all.
int address_length(char type)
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

}  // namespace

// Pairs are strict, so the count and address fields are exactly the pairs
// at their fixed columns and need no formatted read.
decoded_line decode_srec_or_fault(const char *line, std::size_t length, unsigned char *record)
{
    if (length == 0 || line[0] != 'S')
        return {};
    const int address_bytes = length < 2 ? 0 : address_length(line[1]);
    if (address_bytes == 0)
        return {};

    const std::size_t data_column = 4 + 2 * static_cast<std::size_t>(address_bytes);
    if (length < data_column)
        return {0, 0, record_fault::header};
    unsigned char header[5];
    unsigned sum = 0;
    const bool header_strict = decode_hex(line + 2, 1 + static_cast<std::size_t>(address_bytes), header, sum);
    const int count = header[0];
    // A count below the address length would leave a negative number of
    // pairs to read.
    if (!header_strict || count < address_bytes)
        return {0, 0, record_fault::header};
    std::uint32_t address = 0;
    for (int i = 1; i <= address_bytes; ++i)
        address = address << 8 | header[i];
    const auto record_address = static_cast<std::int32_t>(address);

    // Data bytes and the checksum byte: at most 253 of them.
    const int stored = count - address_bytes;
    if (length < data_column + 2 * static_cast<std::size_t>(stored))
        return {0, record_address, record_fault::checksum};
    if (!decode_hex(line + data_column, static_cast<std::size_t>(stored), record, sum) || (sum & 0xFF) != 0xFF)
        return {0, record_address, record_fault::checksum};
    // -1 for a count equal to the address length: no checksum byte.
    return {static_cast<std::int16_t>(stored - 1), record_address, record_fault::none};
}

std::size_t decode_srec_data_line(const char *text, std::size_t size, unsigned char *record,
                                  decoded_line &decoded)
{
    if (size < 4 || text[0] != 'S')
        return 0;
    // S1, S2, S3: 2, 3 or 4 address bytes.
    const auto type = static_cast<unsigned>(static_cast<unsigned char>(text[1])) - '1';
    if (type > 2)
        return 0;
    const std::size_t address_bytes = type + 2;
    // A count that is not two hex digits carries the flag, and is too large.
    const unsigned count = hex_pair_entry(text + 2);
    // At least one data byte besides the checksum byte.
    if (count > 0xFF || count < address_bytes + 2)
        return 0;
    const std::size_t record_end = 4 + 2 * std::size_t{count};
    if (size <= record_end)
        return 0;
    const std::size_t line_end = line_end_length(text, size, record_end);
    if (line_end == 0)
        return 0;
    // The address a pair at a time: a loop of at most four.
    unsigned seen = 0;
    unsigned sum = count;
    std::uint32_t address = 0;
    for (std::size_t i = 0; i < address_bytes; ++i) {
        const unsigned entry = hex_pair_entry(text + 4 + 2 * i);
        seen |= entry;
        sum += entry;
        address = address << 8 | (entry & 0xFF);
    }
    const std::size_t stored = count - address_bytes;
    if ((seen & pair_not_hex) != 0 || !decode_hex(text + 4 + 2 * address_bytes, stored, record, sum) ||
        (sum & 0xFF) != 0xFF)
        return 0;
    decoded = {static_cast<std::int16_t>(stored - 1), static_cast<std::int32_t>(address), record_fault::none};
    return record_end + line_end;
}

decoded_line decode_srec_or_fault(const char *line, unsigned char *record)
{
    return decode_srec_or_fault(line, std::strlen(line), record);
}

decoded_line decode_srec_line(const char *line, unsigned char *record)
{
    const decoded_line decoded = decode_srec_or_fault(line, record);
    if (decoded.fault != record_fault::none)
        end_on_bad_record(decoded.fault, line);
    return decoded;
}

}  // namespace recflat

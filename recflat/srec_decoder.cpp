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
// at their fixed columns and need no formatted read: every pair, header or
// data, is two look-ups in the digit table.
decoded_line decode_srec_or_fault(const char *line, unsigned char *record)
{
    if (line[0] != 'S')
        return {};
    const int address_bytes = address_length(line[1]);
    if (address_bytes == 0)
        return {};

    const std::size_t length = std::strlen(line);
    const std::size_t data_column = 4 + 2 * static_cast<std::size_t>(address_bytes);
    if (length < data_column)
        return {0, 0, record_fault::header};
    hex_pairs pairs(line + 2);
    const int count = pairs.next();
    unsigned sum = static_cast<unsigned>(count);
    std::uint32_t address = 0;
    for (int i = 0; i < address_bytes; ++i) {
        const std::uint8_t byte = pairs.next();
        address = address << 8 | byte;
        sum += byte;
    }
    // A count below the address length would leave a negative number of
    // pairs to read.
    if (!pairs.all_strict() || count < address_bytes)
        return {0, 0, record_fault::header};
    const auto record_address = static_cast<std::int32_t>(address);

    // Data bytes and the checksum byte: at most 253 of them.
    const int stored = count - address_bytes;
    if (length < data_column + 2 * static_cast<std::size_t>(stored))
        return {0, record_address, record_fault::checksum};
    for (int i = 0; i < stored; ++i) {
        record[i] = pairs.next();
        sum += record[i];
    }
    if (!pairs.all_strict() || (sum & 0xFF) != 0xFF)
        return {0, record_address, record_fault::checksum};
    // -1 for a count equal to the address length: no checksum byte.
    return {static_cast<std::int16_t>(stored - 1), record_address, record_fault::none};
}

decoded_line decode_srec_line(const char *line, unsigned char *record)
{
    const decoded_line decoded = decode_srec_or_fault(line, record);
    if (decoded.fault != record_fault::none)
        end_on_bad_record(decoded.fault, line);
    return decoded;
}

}  // namespace recflat

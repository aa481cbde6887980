#include "ihex_decoder.hpp"

#include <cstddef>
#include <cstring>

namespace recflat {

namespace {

constexpr std::size_t data_column = 9;  // behind ":", count, address, type
constexpr int data_record = 0x00;

}  // namespace

// Pairs are strict, so the header's count, address and type are exactly
// the pairs at columns 1-8 and need no formatted read: every pair, header
// or data, is one table look-up.
decoded_line decode_ihex(const char *line, unsigned char *record, std::int32_t *record_address)
{
    if (line[0] != ':')
        return {};

    const std::size_t length = std::strlen(line);
    // Columns 1-8 must be hex in every record, whatever its type.
    if (length < data_column)
        return {0, record_fault::header};
    hex_pairs pairs(line + 1);
    const int count = pairs.next();
    const int address_high = pairs.next();
    const int address_low = pairs.next();
    const int type = pairs.next();
    if (!pairs.all_strict())
        return {0, record_fault::header};
    // Other types are skipped without a checksum test.
    if (type != data_record)
        return {};
    *record_address = address_high << 8 | address_low;

    // Data bytes and the checksum byte: at most 256 of them.
    const int stored = count + 1;
    if (length < data_column + 2 * static_cast<std::size_t>(stored))
        return {0, record_fault::data};
    unsigned sum = static_cast<unsigned>(count + address_high + address_low + type);
    for (int i = 0; i < stored; ++i) {
        record[i] = pairs.next();
        sum += record[i];
    }
    if (!pairs.all_strict())
        return {0, record_fault::data};
    if ((sum & 0xFF) != 0)
        return {0, record_fault::checksum};
    return {static_cast<std::int16_t>(count), record_fault::none};
}

std::int16_t decode_ihex_line(const char *line, unsigned char *record, std::int32_t *record_address)
{
    const decoded_line decoded = decode_ihex(line, record, record_address);
    if (decoded.fault != record_fault::none)
        end_on_bad_record(decoded.fault, line);
    return decoded.count;
}

}  // namespace recflat

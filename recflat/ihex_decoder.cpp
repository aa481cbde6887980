#include "ihex_decoder.hpp"

#include <cstddef>
#include <cstring>

namespace recflat {

namespace {

constexpr std::size_t data_column = 9;  // behind ":", count, address, type
constexpr int data_record = 0x00;
constexpr int extended_segment_address = 0x02;
constexpr int extended_linear_address = 0x04;
constexpr int address_record_count = 2;  // the 16-bit value of a 02 or 04

bool is_extended_address(int type)
{
    return type == extended_segment_address || type == extended_linear_address;
}

// Reads the count data pairs and the checksum pair behind the header into
// stored and checks them; header_sum is the sum of the header's bytes.
record_fault read_checked_pairs(const char *line, std::size_t length, int count, unsigned header_sum,
                                unsigned char *stored)
{
    // Data bytes and the checksum byte: at most 256 of them.
    const auto stored_count = static_cast<std::size_t>(count) + 1;
    if (length < data_column + 2 * stored_count)
        return record_fault::data;
    unsigned sum = header_sum;
    if (!decode_hex(line + data_column, stored_count, stored, sum))
        return record_fault::data;
    if ((sum & 0xFF) != 0)
        return record_fault::checksum;
    return record_fault::none;
}

// The base plus the record's own address, or the end of the record before
// it where the record continues that one.
std::uint32_t data_address(const ihex_state &state, std::uint32_t own_address)
{
    const std::uint32_t address = state.base + own_address;
    if (!state.extended && own_address == (state.previous_end & 0xFFFF) && address < state.previous_end)
        return static_cast<std::uint32_t>(state.previous_end);
    return address;
}

// A segment base is a paragraph number, a linear base the upper 16 bits.
std::uint32_t base_of(int type, unsigned value)
{
    return type == extended_segment_address ? value << 4 : value << 16;
}

}  // namespace

// Pairs are strict, so the header's count, address and type are exactly
// the pairs at columns 1-8 and need no formatted read.
decoded_line decode_ihex_or_fault(const char *line, std::size_t length, unsigned char *record, ihex_state *state)
{
    if (length == 0 || line[0] != ':')
        return {};

    // Columns 1-8 must be hex in every record, whatever its type.
    if (length < data_column)
        return {0, 0, record_fault::header};
    unsigned char header[4];
    unsigned header_sum = 0;
    if (!decode_hex(line + 1, 4, header, header_sum))
        return {0, 0, record_fault::header};
    const int count = header[0];
    const int type = header[3];

    if (type == data_record) {
        const auto own_address = static_cast<std::uint32_t>(header[1] << 8 | header[2]);
        const auto address = static_cast<std::int32_t>(data_address(*state, own_address));
        const record_fault fault = read_checked_pairs(line, length, count, header_sum, record);
        if (fault != record_fault::none)
            return {0, address, fault};
        return {static_cast<std::int16_t>(count), address, record_fault::none};
    }

    // Other types, and a 02 or 04 of another length, are skipped without a
    // checksum test.
    if (!is_extended_address(type) || count != address_record_count)
        return {};
    // The new base is taken only from a sound record: a damaged one must
    // not move the data after it.
    unsigned char value[address_record_count + 1];
    const record_fault fault = read_checked_pairs(line, length, count, header_sum, value);
    if (fault != record_fault::none)
        return {0, 0, fault};
    state->base = base_of(type, static_cast<unsigned>(value[0] << 8 | value[1]));
    state->extended = true;
    return {};
}

std::size_t decode_ihex_data_line(const char *text, std::size_t size, unsigned char *record,
                                  const ihex_state &state, decoded_line &decoded)
{
    if (size < data_column || text[0] != ':')
        return 0;
    // A pair that is not two hex digits carries the flag, and so is no
    // count from 1 to 255 and no type 00.
    const unsigned count = hex_pair_entry(text + 1);
    if (count == 0 || count > 0xFF || hex_pair_entry(text + 7) != data_record)
        return 0;
    const std::size_t record_end = data_column + 2 * (std::size_t{count} + 1);
    if (size <= record_end)
        return 0;
    const std::size_t line_end = line_end_length(text, size, record_end);
    if (line_end == 0)
        return 0;
    const unsigned high = hex_pair_entry(text + 3);
    const unsigned low = hex_pair_entry(text + 5);
    unsigned sum = count + high + low;
    if (((high | low) & pair_not_hex) != 0 || !decode_hex(text + data_column, std::size_t{count} + 1, record, sum) ||
        (sum & 0xFF) != 0)
        return 0;
    const std::uint32_t own_address = high << 8 | low;
    decoded = {static_cast<std::int16_t>(count), static_cast<std::int32_t>(data_address(state, own_address)),
               record_fault::none};
    return record_end + line_end;
}

void note_data_record(ihex_state &state, const decoded_line &taken)
{
    state.previous_end = std::uint64_t{static_cast<std::uint32_t>(taken.address)} + static_cast<std::uint64_t>(taken.count);
}

decoded_line decode_ihex_or_fault(const char *line, unsigned char *record, ihex_state *state)
{
    return decode_ihex_or_fault(line, std::strlen(line), record, state);
}

decoded_line decode_ihex_line(const char *line, unsigned char *record, ihex_state *state)
{
    const decoded_line decoded = decode_ihex_or_fault(line, record, state);
    if (decoded.fault != record_fault::none)
        end_on_bad_record(decoded.fault, line);
    return decoded;
}

}  // namespace recflat

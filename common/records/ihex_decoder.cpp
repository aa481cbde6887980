#include "records/ihex_decoder.hpp"

namespace kit {

namespace {

constexpr std::size_t data_column = 9;  // behind ":", count, address, type
constexpr unsigned data_record = 0x00;
constexpr unsigned extended_segment_address = 0x02;
constexpr unsigned start_segment_address = 0x03;
constexpr unsigned extended_linear_address = 0x04;
constexpr unsigned start_linear_address = 0x05;
constexpr unsigned start_record_count = 4;  // CS and IP, or the 32-bit EIP
constexpr unsigned highest_type = 0x05;  // start linear address
constexpr unsigned address_record_count = 2;  // the 16-bit value of a 02 or 04

bool is_extended_address(unsigned type)
{
    return type == extended_segment_address || type == extended_linear_address;
}

// A record that skipped would drop or misplace data: a type no valid file
// has (a data record whose type was damaged), or a 02 or 04 of another
// length, whose base would be lost for every record after it.
bool is_refused(unsigned count, unsigned type)
{
    return type > highest_type || (is_extended_address(type) && count != address_record_count);
}


// Reads the count data pairs and the checksum pair behind the header into
// stored and checks them; header_sum is the sum of the header's bytes.
record_fault read_checked_pairs(const char *line, std::size_t size, unsigned count, unsigned header_sum,
                                unsigned char *stored)
{
    // Data bytes and the checksum byte: at most 256 of them.
    const std::size_t stored_count = std::size_t{count} + 1;
    if (size < data_column + 2 * stored_count)
        return record_fault::data;
    unsigned sum = header_sum;
    if (!decode_stored(line + data_column, stored_count, stored, sum))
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

// The entry a sound 03 or 05 record gives; one that is not sound carries
// nothing the image needs and is skipped, as before.
decoded_line start_address_of(const char *line, std::size_t size, unsigned type, unsigned header_sum)
{
    unsigned char value[start_record_count + 1];
    if (read_checked_pairs(line, size, start_record_count, header_sum, value) != record_fault::none)
        return {};
    const auto high = static_cast<std::uint32_t>(value[0] << 8 | value[1]);
    const auto low = static_cast<std::uint32_t>(value[2] << 8 | value[3]);
    const std::uint32_t entry = type == start_segment_address ? (high << 4) + low : high << 16 | low;
    return {0, static_cast<std::int32_t>(entry), record_fault::none, true};
}

// A segment base is a paragraph number, a linear base the upper 16 bits.
std::uint32_t base_of(unsigned type, unsigned value)
{
    return type == extended_segment_address ? value << 4 : value << 16;
}

// The fields of the line at the front of text, which may go on past the
// line (size bounds the reading only).  Pairs are strict, so the header's
// count, address and type are exactly the pairs at columns 1-8, and the LF
// that ends a short line, or its CR, is no hex digit: it fails the field it
// cuts as the end of the text would.  record_end is where a record whose
// every column was read and sound ends; 0 for any other line.
decoded_line decode_fields(const char *line, std::size_t size, unsigned char *record, ihex_state &state,
                           std::size_t &record_end)
{
    record_end = 0;
    if (size == 0 || line[0] != ':')
        return {};

    // Columns 1-8 must be hex in every record, whatever its type.
    if (size < data_column)
        return {0, 0, record_fault::header};
    unsigned char header[4];
    unsigned header_sum = 0;
    if (!decode_hex<4>(line + 1, header, header_sum))
        return {0, 0, record_fault::header};
    const unsigned count = header[0];
    const unsigned type = header[3];
    if (type == data_record) {
        const auto own_address = static_cast<std::uint32_t>(header[1] << 8 | header[2]);
        const auto address = static_cast<std::int32_t>(data_address(state, own_address));
        const record_fault fault = read_checked_pairs(line, size, count, header_sum, record);
        if (fault != record_fault::none)
            return {0, address, fault};
        record_end = data_column + 2 * (std::size_t{count} + 1);
        return {static_cast<std::int16_t>(count), address, record_fault::none};
    }
    if (is_refused(count, type))
        return {0, 0, record_fault::header};
    // 01, 03 and 05 carry nothing the image needs: skipped without a
    // checksum test, but for the entry of a sound 03 or 05.
    if (!is_extended_address(type)) {
        if ((type == start_segment_address || type == start_linear_address) && count == start_record_count)
            return start_address_of(line, size, type, header_sum);
        return {};
    }

    // The new base is taken only from a sound record: a damaged one must
    // not move the data after it.
    unsigned char value[address_record_count + 1];
    const record_fault fault = read_checked_pairs(line, size, address_record_count, header_sum, value);
    if (fault != record_fault::none)
        return {0, 0, fault};
    state.base = base_of(type, static_cast<unsigned>(value[0] << 8 | value[1]));
    state.extended = true;
    record_end = data_column + 2 * (std::size_t{count} + 1);
    return {};
}

}  // namespace

std::size_t decode_ihex(const char *text, std::size_t size, unsigned char *record, ihex_state &state,
                        decoded_line &decoded)
{
    std::size_t record_end;
    decoded = decode_fields(text, size, record, state, record_end);
    return line_taken(text, size, record_end);
}

run_taken decode_ihex_run(const char *text, std::size_t size, std::uint32_t address, unsigned char *out,
                          std::size_t room, std::size_t stop, ihex_state &state)
{
    return decode_run(
        text, size, address, out, room, stop,
        [&state](const char *line, std::size_t line_size, unsigned char *record, decoded_line &decoded) {
            return decode_ihex(line, line_size, record, state, decoded);
        },
        [&state](const decoded_line &decoded) { note_data_record(state, decoded); });
}

}  // namespace kit

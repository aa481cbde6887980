#include "record_reference.hpp"

#include <string_view>

#include "formatted_fields.hpp"
#include "record_lines.hpp"

namespace recflat::testing {

namespace {

using kit::testing::read_fields;

char upper_case(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The pair at column, read as "%2x" reads it; strict when the field read
// is the two characters themselves, that is when its two-digit form gives
// them back.
std::optional<std::uint8_t> strict_pair(std::string_view line, std::size_t column)
{
    if (column + 2 > line.size())
        return std::nullopt;
    const std::string_view pair = line.substr(column, 2);
    std::int32_t value[1];
    if (read_fields(pair, "%2x", value) != 1)
        return std::nullopt;
    const std::string digits = kit::testing::hex_text(static_cast<std::uint32_t>(value[0]) & 0xFF, 2);
    if (digits[0] != upper_case(pair[0]) || digits[1] != upper_case(pair[1]))
        return std::nullopt;
    return static_cast<std::uint8_t>(value[0]);
}

// The count strict pairs from column on, appended to bytes; false when one
// is missing or not strict.
bool read_pairs(std::string_view line, std::size_t column, int count, std::string &bytes)
{
    for (int i = 0; i < count; ++i, column += 2) {
        const std::optional<std::uint8_t> byte = strict_pair(line, column);
        if (!byte)
            return false;
        bytes += static_cast<char>(*byte);
    }
    return true;
}

unsigned byte_sum(const std::string &bytes)
{
    unsigned sum = 0;
    for (unsigned char b : bytes)
        sum += b;
    return sum & 0xFF;
}

// Address bytes by the S-record type digit: 2 for S1 and S9, 3 for S2 and
// S8, 4 for S3 and S7; 0 for the types that are skipped (S0, S4, S5, S6)
// and for a type that is no digit.
int srec_address_length(char type)
{
    static const int by_type[10] = {0, 2, 3, 4, 0, 0, 0, 4, 3, 2};
    return type >= '0' && type <= '9' ? by_type[type - '0'] : 0;
}

const char *srec_header_format(int address_length)
{
    return address_length == 2 ? "%1d%2x%4lx" : address_length == 3 ? "%1d%2x%6lx" : "%1d%2x%8lx";
}

reference_line fault(record_fault kind, std::optional<std::int32_t> address = std::nullopt)
{
    return {0, kind, address, ""};
}

}  // namespace

reference_line reference_srec(const char *text)
{
    const std::string_view line = text;
    if (line.empty() || line[0] != 'S')
        return {};
    const int address_length = line.size() > 1 ? srec_address_length(line[1]) : 0;
    if (address_length == 0)
        return {};

    // Type, count and address by the formatted read from column 1; the
    // count and address pairs at columns 2 on are the same bytes when
    // strict, and the checksum covers them.
    std::int32_t header[3];
    std::string header_bytes;
    if (read_fields(line.substr(1), srec_header_format(address_length), header) != 3 ||
        !read_pairs(line, 2, 1 + address_length, header_bytes))
        return fault(record_fault::header);
    const int count = header[1];
    if (count < address_length)
        return fault(record_fault::header);
    const std::int32_t address = header[2];

    std::string stored;
    const std::size_t data_column = 4 + 2 * static_cast<std::size_t>(address_length);
    if (!read_pairs(line, data_column, count - address_length, stored) ||
        (byte_sum(header_bytes) + byte_sum(stored)) % 256 != 0xFF)
        return fault(record_fault::checksum, address);
    return {count - address_length - 1, record_fault::none, address, stored};
}

reference_line reference_ihex(const char *text, std::uint32_t &base)
{
    const std::string_view line = text;
    if (line.empty() || line[0] != ':')
        return {};

    std::int32_t header[3];
    std::string header_bytes;
    if (read_fields(line.substr(1), "%2x%l4x%2x", header) != 3 || !read_pairs(line, 1, 4, header_bytes))
        return fault(record_fault::header);
    const int count = header[0];
    const int type = header[2];
    const bool data_record = type == 0;
    const bool address_record = (type == 2 || type == 4) && count == 2;
    if (!data_record && !address_record)
        return {};

    std::optional<std::int32_t> address;
    if (data_record)
        address = static_cast<std::int32_t>(base + static_cast<std::uint32_t>(header[1]));
    std::string stored;
    if (!read_pairs(line, 9, count + 1, stored))
        return fault(record_fault::data, address);
    if ((byte_sum(header_bytes) + byte_sum(stored)) % 256 != 0)
        return fault(record_fault::checksum, address);
    if (data_record)
        return {count, record_fault::none, address, stored};
    const auto value = static_cast<std::uint32_t>(static_cast<unsigned char>(stored[0]) << 8 |
                                                  static_cast<unsigned char>(stored[1]));
    base = type == 2 ? value << 4 : value << 16;
    return {};
}

}  // namespace recflat::testing

#include "record_fault.hpp"

#include <string_view>

#include "messages.hpp"
#include "streams.hpp"

namespace recflat {

namespace {

// A digit's value, or 0xFF for anything that is not a hex digit.
constexpr std::array<std::uint8_t, 256> hex_digit_value = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(0xFF);
    for (int c = '0'; c <= '9'; ++c)
        table[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    return table;
}();

std::string_view fault_head(record_fault fault)
{
    switch (fault) {
    case record_fault::checksum:
        return msg::checksum_error_head;
    case record_fault::data:
        return msg::data_error_head;
    default:
        return msg::header_error_head;
    }
}

}  // namespace

constexpr std::array<std::uint16_t, 65536> hex_pair_value = [] {
    std::array<std::uint16_t, 65536> table{};
    for (unsigned first = 0; first < 256; ++first)
        for (unsigned second = 0; second < 256; ++second) {
            const unsigned high = hex_digit_value[first];
            const unsigned low = hex_digit_value[second];
            table[first | second << 8] =
                static_cast<std::uint16_t>(high > 0xF || low > 0xF ? not_a_pair : high << 4 | low);
        }
    return table;
}();

void end_on_bad_record(record_fault fault, const char *line)
{
    // The line keeps its LF, so the closing quote stands on the next line.
    kit::exit_with({fault_head(fault), line, msg::record_error_tail}, 1);
}

}  // namespace recflat

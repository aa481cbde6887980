/*
 * Builds the look-up table behind the decoders' hex pairs, words the message for a bad record, and
 * measures how much of a buffer one line takes.
 */
#include "records/hex_record.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "text/hex_digits.hpp"


namespace kit {

// Built at compile time, in few enough steps for every compiler's
// constant evaluation: all flagged, then the 22 x 22 pairs of digits.
constexpr std::array<std::uint32_t, 65536> hex_pair_value = [] {
    std::array<std::uint32_t, 65536> table;
    for (std::uint32_t &entry : table)
        entry = pair_not_hex;
    // The view stops before the array's closing NUL, so pairs holding a NUL stay flagged.
    constexpr char digits[] = "0123456789ABCDEFabcdef";
    for (char first : std::string_view(digits)) {
        for (char second : std::string_view(digits)) {
            const auto high = hex_digit_value[static_cast<unsigned char>(first)];
            const auto low = hex_digit_value[static_cast<unsigned char>(second)];
            // The first character is the low byte of the index: "1A" (0x31, 0x41) sets entry
            // 0x4131 to 0x1A, without the flag.
            table[static_cast<unsigned char>(first) | static_cast<unsigned char>(second) << 8] =
                static_cast<std::uint32_t>(high << 4 | low);
        }
    }
    return table;
}();

namespace {

using namespace std::string_view_literals;

std::string_view fault_head(record_fault fault)
{
    switch (fault) {
    case record_fault::checksum:
        return record_text::checksum_error_head;
    case record_fault::data:
        return record_text::data_error_head;
    default:
        return record_text::header_error_head;
    }
}

}  // namespace

bad_record_text bad_record_message(record_fault fault, const text_line &line)
{
    // A NUL ends the line for the message, as for the user's terminal.
    const std::string_view text = line.before_lf();
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return {fault_head(fault), verbatim(text.substr(0, nul)), record_text::record_error_tail};
    // The text quoted stops before the LF, so the tail puts it back and the closing quote starts
    // the next line.
    return {fault_head(fault), verbatim(text), line.has_lf() ? "\n\"\n"sv : record_text::record_error_tail};
}

std::size_t line_extent(const char *text, std::size_t size)
{
    // One byte beyond the limit, so that a CR LF whose LF is at index 1023 is still found and the
    // line takes 1024 bytes.
    const std::size_t window = std::min(size, line_limit + 1);
    if (const auto *lf = static_cast<const char *>(std::memchr(text, '\n', window))) {
        const auto at = static_cast<std::size_t>(lf - text);
        // Reading at - 1 stays inside text, as at is line_limit here.
        if (at < line_limit || text[at - 1] == '\r')
            return at + 1;
    }
    return std::min(size, line_limit);
}

}  // namespace kit

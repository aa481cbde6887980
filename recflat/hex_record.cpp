#include "recflat/hex_record.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "text/hex_digits.hpp"

#include "recflat/messages.hpp"
#include "run/process.hpp"

namespace recflat {

// Built at compile time, in few enough steps for every compiler's
// constant evaluation: all flagged, then the 22 x 22 pairs of digits.
constexpr std::array<std::uint32_t, 65536> hex_pair_value = [] {
    std::array<std::uint32_t, 65536> table;
    for (std::uint32_t &entry : table)
        entry = pair_not_hex;
    constexpr char digits[] = "0123456789ABCDEFabcdef";
    for (char first : std::string_view(digits)) {
        for (char second : std::string_view(digits)) {
            const auto high = kit::hex_digit_value[static_cast<unsigned char>(first)];
            const auto low = kit::hex_digit_value[static_cast<unsigned char>(second)];
            table[static_cast<unsigned char>(first) | static_cast<unsigned char>(second) << 8] =
                static_cast<std::uint32_t>(high << 4 | low);
        }
    }
    return table;
}();

namespace {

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

void end_on_bad_record(record_fault fault, const kit::text_line &line)
{
    // A NUL ends the line for the message, as for the user's terminal.
    const std::string_view text = line.before_lf();
    // Cutting at the NUL also drops the line's LF, so none is written before the tail here.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        kit::exit_with({fault_head(fault), kit::verbatim(text.substr(0, nul)), msg::record_error_tail}, 1);
    kit::exit_with({fault_head(fault), kit::verbatim(text), kit::verbatim(line.has_lf() ? "\n" : ""),
                    msg::record_error_tail},
                   1);
}

std::size_t line_extent(const char *text, std::size_t size)
{
    // One byte beyond the limit is searched, since a CR LF may end there.
    const std::size_t window = std::min(size, line_limit + 1);
    if (const auto *lf = static_cast<const char *>(std::memchr(text, '\n', window))) {
        const auto at = static_cast<std::size_t>(lf - text);
        // An LF at 1022 gives 1023 bytes; one at 1023 counts only behind a CR, giving 1024.
        // Otherwise a 1023-byte piece is returned and the LF starts the next line.
        if (at < line_limit || text[at - 1] == '\r')
            return at + 1;
    }
    return std::min(size, line_limit);
}

}  // namespace recflat

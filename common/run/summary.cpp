/*
 * Prints a count to standard error in decimal and hex through one shared line; the two public
 * functions differ in the width at which the decimal becomes signed.
 */
#include "run/summary.hpp"

#include "text/number_text.hpp"
#include "text/sjis_text.hpp"
#include "run/process.hpp"

namespace kit {

namespace {

void print_size_line(std::string_view head, std::int64_t decimal_value, std::uint64_t hex_value, int hex_digits)
{
    std_err.print({head, decimal(decimal_value), text::size_hex_open, hex(hex_value, hex_digits), text::size_tail});
}

}  // namespace

void print_size(std::string_view head, std::uint32_t count, int hex_digits)
{
    // The cast affects the decimal alone: 0x80000000 shows as -2147483648 beside an unsigned hex
    // 80000000.
    print_size_line(head, static_cast<std::int32_t>(count), count, hex_digits);
}

void print_size_in_full(std::string_view head, std::uint64_t count, int hex_digits)
{
    print_size_line(head, static_cast<std::int64_t>(count), count, hex_digits);
}

}  // namespace kit

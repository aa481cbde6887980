/*
 * Opens a tool's run and prints its size lines; both size functions share one printer that takes
 * the decimal and hex values separately, since the two can differ in sign.
 */
#include "console_texts.hpp"

#include "arguments.hpp"
#include "lone_flag.hpp"
#include "number_text.hpp"
#include "sjis_text.hpp"

namespace kit {

void open_run(int &argc, char **&argv, const run_opening &opening, std::initializer_list<print_part> help)
{
    // Comes first because it may replace argc and argv, which the later checks read.
    take_host_arguments(argc, argv);
    init_console();
    answer_version(argc, argv, opening.banner);
    const bool help_asked = asks_for_help(argc, argv);
    if (opening.opens_with_banner)
        (help_asked ? std_out : std_err).print({opening.banner});
    if (argc < opening.least_arguments || help_asked) {
        (help_asked ? std_out : *opening.help_console).print(help);
        exit_process(0);
    }
}

namespace {

void print_size_line(std::string_view head, std::int64_t decimal_value, std::uint64_t hex_value, int hex_digits)
{
    std_err.print({head, decimal(decimal_value), text::size_hex_open, hex(hex_value, hex_digits), text::size_tail});
}

}  // namespace

void print_size(std::string_view head, std::uint32_t count, int hex_digits)
{
    // The cast makes a count of 0x80000000 print as -2147483648 in decimal, while the hex value
    // stays unsigned.
    print_size_line(head, static_cast<std::int32_t>(count), count, hex_digits);
}

void print_size_in_full(std::string_view head, std::uint64_t count, int hex_digits)
{
    print_size_line(head, static_cast<std::int64_t>(count), count, hex_digits);
}

}  // namespace kit

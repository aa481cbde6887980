// recflat: Motorola S-record or Intel HEX to a flat binary image, 0xFF fill.
//
// Two passes over the input: the first finds the address of the first data
// record, the second writes the image.  The image is never held in memory.
#include <cstdint>
#include <string>
#include <string_view>

#include "field_reader.hpp"
#include "file_names.hpp"
#include "host_files.hpp"
#include "ihex_decoder.hpp"
#include "lone_flag.hpp"
#include "messages.hpp"
#include "number_text.hpp"
#include "progress.hpp"
#include "hex_record.hpp"
#include "srec_decoder.hpp"
#include "streams.hpp"

namespace {

kit::stream input;
kit::stream output;

// Intel HEX lines leave an address base for the lines after them; the
// driver keeps it, one for each pass.
using line_decoder = std::int16_t (*)(const char *, unsigned char *, std::int32_t *, recflat::ihex_state *);

// Longer than any valid record of either format (521 characters), so that
// every one is read whole.
constexpr std::size_t line_buffer_size = 1024;
constexpr int detection_lines = 10;

bool is_option(std::string_view arg)
{
    return kit::is_option_argument(arg, "/-;");
}

std::int32_t read_bias(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!is_option(arg))
            continue;
        std::int32_t bias = 0;
        if (!kit::read_hex_field(arg.substr(1), bias))
            kit::exit_with(recflat::msg::bad_bias, 1);
        return bias;  // later options are never looked at
    }
    return 0;
}

// The n-th file-name argument (0 the first), or nullptr.
const char *file_argument(int argc, char **argv, int n)
{
    for (int i = 1; i < argc; ++i)
        if (!is_option(argv[i]) && n-- == 0)
            return argv[i];
    return nullptr;
}

[[noreturn]] void cannot_open(std::string_view name)
{
    kit::exit_with({kit::verbatim(name), recflat::msg::cannot_open_tail}, 1);
}

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The format mark of the first of up to ten lines whose second and third
// characters are hex digits: 'S', ':' or 0 for none.
char detect_format()
{
    char line[line_buffer_size];
    char mark = 0;
    for (int i = 0; i < detection_lines && input.read_line(line, sizeof line) > 0; ++i) {
        if (is_hex_digit(line[1]) && is_hex_digit(line[2])) {
            if (line[0] == 'S' || line[0] == ':')
                mark = line[0];
            break;
        }
    }
    input.rewind();
    return mark;
}

void report_format(char mark)
{
    std::string_view text = mark == 'S'   ? recflat::msg::format_srec
                            : mark == ':' ? recflat::msg::format_ihex
                                          : recflat::msg::format_unknown;
    kit::std_out.print({text});
}

// An S-record holds its whole address and needs no state.
std::int16_t decode_srec_line_without_state(const char *line, unsigned char *record,
                                            std::int32_t *record_address, recflat::ihex_state *)
{
    return recflat::decode_srec_line(line, record, record_address);
}

// Both passes; returns the number of bytes written to the image.
std::uint32_t convert(line_decoder decode, std::int32_t bias)
{
    char line[line_buffer_size];
    unsigned char record[recflat::record_buffer_size];
    bool first_record_seen = false;
    recflat::ihex_state ihex;
    // Addresses and counts are 32-bit and wrap as such; kept unsigned so the
    // wrap is defined, compared as signed where the image needs it.
    std::uint32_t write_position = 0;
    std::uint32_t output_count = 0;
    while (input.read_line(line, sizeof line) > 0) {
        std::int32_t record_address = 0;
        std::int16_t n = decode(line, record, &record_address, &ihex);
        if (n <= 0)
            continue;
        if (!first_record_seen) {
            first_record_seen = true;
            write_position = static_cast<std::uint32_t>(record_address) - static_cast<std::uint32_t>(bias);
            input.rewind();
            ihex = {};  // pass 2 reads the extended address records again
            continue;
        }
        // No seeking: a record below the write position is appended as is.
        std::int64_t gap = std::int64_t{record_address} - static_cast<std::int32_t>(write_position);
        if (gap > 0) {
            output.fill(0xFF, static_cast<std::uint64_t>(gap));
            output_count += static_cast<std::uint32_t>(gap);
            write_position = static_cast<std::uint32_t>(record_address);
        }
        output.write(record, static_cast<std::size_t>(n));
        write_position += static_cast<std::uint32_t>(n);
        std::uint32_t next_count = output_count + static_cast<std::uint32_t>(n);
        if (static_cast<std::int32_t>(next_count) / 4096 > static_cast<std::int32_t>(output_count) / 4096)
            kit::show_progress(static_cast<std::int32_t>(next_count));
        output_count = next_count;
    }
    return output_count;
}

}  // namespace

int main(int argc, char **argv)
{
    kit::init_console();
    kit::answer_version(argc, argv, recflat::msg::banner);
    kit::std_err.print({recflat::msg::banner});
    if (argc < 2 || kit::asks_for_help(argc, argv)) {
        kit::std_out.print({"\n", recflat::msg::help});
        kit::exit_process(0);
    }

    std::int32_t bias = read_bias(argc, argv);
    const char *input_name = file_argument(argc, argv, 0);
    if (!input_name)
        kit::exit_with(recflat::msg::no_input_name, 1);
    kit::file_id input_id;
    if (!kit::open_input(input, input_name, kit::stream_mode::text, &input_id))
        cannot_open(input_name);

    char mark = detect_format();
    report_format(mark);

    const char *given_output = file_argument(argc, argv, 1);
    std::string output_name = given_output ? given_output : kit::derived_name(input_name, ".BIN");
    if (!given_output && !kit::derived_name_usable(output_name))
        cannot_open(output_name);
    if (!kit::open_output(output, output_name, kit::stream_mode::binary, {input_id}))
        cannot_open(output_name);

    const line_decoder decode = mark == 'S' ? decode_srec_line_without_state : recflat::decode_ihex_line;
    std::uint32_t size = convert(decode, bias);

    input.close();
    output.close();
    kit::std_err.print({recflat::msg::size_head, kit::dec(static_cast<std::int32_t>(size)), " (0x",
                        kit::hex4(size), ")\n"});
    kit::exit_process(0);
}

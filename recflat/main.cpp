// recflat: Motorola S-record or Intel HEX to a flat binary image, 0xFF fill.
#include <cstdint>
#include <string>
#include <string_view>

#include "arguments.hpp"
#include "console_texts.hpp"
#include "host_files.hpp"
#include "image_passes.hpp"
#include "messages.hpp"
#include "streams.hpp"

namespace msg = recflat::msg;

namespace {

kit::stream input;
kit::stream output;

constexpr std::string_view option_prefixes = "/-;";

void report_format(char mark)
{
    std::string_view text = mark == 'S'   ? msg::format_srec
                            : mark == ':' ? msg::format_ihex
                                          : msg::format_unknown;
    kit::std_out.print({text});
}

}  // namespace

int main(int argc, char **argv)
{
    kit::open_run(argc, argv, {msg::banner, true, 2, &kit::std_out}, {"\n", msg::help});

    const std::int32_t bias = kit::option_value(argc, argv, option_prefixes, msg::bad_bias);
    const char *input_name = kit::file_argument(argc, argv, 0, option_prefixes);
    if (!input_name)
        kit::exit_with(msg::no_input_name, 1);
    kit::file_id input_id;
    kit::open_input_or_exit(input, input_name, kit::stream_mode::text, &input_id, msg::cannot_open_tail);

    const char mark = recflat::detect_format(input);
    input.rewind();
    report_format(mark);

    const std::string output_name = kit::output_name_or_exit(kit::file_argument(argc, argv, 1, option_prefixes),
                                                             input_name, ".BIN", msg::cannot_open_tail);
    kit::open_output_or_exit(output, output_name, kit::stream_mode::binary, {input_id}, nullptr,
                             msg::cannot_open_tail);

    recflat::data_records records(input, mark);
    std::uint32_t size = 0;
    if (const auto first = recflat::first_record_address(records)) {
        records.rewind();
        // The bias moves the image's start below the first record; 32-bit, wrapping.
        const std::uint32_t start = static_cast<std::uint32_t>(*first) - static_cast<std::uint32_t>(bias);
        size = recflat::write_image(records, output, start);
    }

    input.close();
    output.close();
    kit::print_size(msg::size_head, size, 4);
    kit::exit_process(0);
}

// recflat: Motorola S-record or Intel HEX to a flat binary image, 0xFF fill.
#include <cstdint>
#include <string>
#include <string_view>

#include "arguments.hpp"
#include "file_names.hpp"
#include "host_files.hpp"
#include "image_passes.hpp"
#include "messages.hpp"
#include "opening.hpp"
#include "streams.hpp"
#include "summary.hpp"

namespace msg = recflat::msg;

namespace {

kit::stream input;
kit::stream output;

constexpr std::string_view option_prefixes = "/-;";

// The format line goes to standard error where the image itself goes to
// standard output's file or pipe, so that the image stays alone there.
void report_format(char mark, std::string_view output_name)
{
    std::string_view text = mark == 'S'   ? msg::format_srec
                            : mark == ':' ? msg::format_ihex
                                          : msg::format_unknown;
    kit::stream &console = kit::names_standard_output(output_name) ? kit::std_err : kit::std_out;
    console.print({text});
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
    const char *given_output = kit::file_argument(argc, argv, 1, option_prefixes);
    report_format(mark, given_output ? std::string(given_output) : kit::derived_name(input_name, ".BIN"));

    const std::string output_name = kit::output_name_or_exit(given_output, input_name, ".BIN", msg::cannot_open_tail);
    kit::open_output_or_exit(output, output_name, kit::stream_mode::binary, {input_id}, nullptr,
                             msg::cannot_open_tail);

    recflat::data_records records(input, mark);
    std::uint64_t size = 0;
    if (const auto first = recflat::first_record_address(records)) {
        records.rewind();
        // The bias moves the image's start below the first record.
        const recflat::written_image image = recflat::write_image(records, output, std::int64_t{*first} - bias);
        size = image.rising ? image.size : recflat::lay_out_image(records, output, bias);
    } else if (mark == 0) {
        // Not a hex file at all (a C source, a binary given by mistake):
        // an empty image would pass for a conversion.
        kit::exit_process(1);
    }

    input.close();
    output.close();
    kit::commit_outputs();
    kit::print_size_in_full(msg::size_head, size, 4);
    kit::exit_process(0);
}

#include "recflat/convert.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "run/arguments.hpp"
#include "text/file_names.hpp"
#include "run/data_files.hpp"
#include "recflat/image_passes.hpp"
#include "recflat/messages.hpp"
#include "run/process.hpp"
#include "run/summary.hpp"

namespace recflat {
namespace {

kit::input input;
kit::output output;

constexpr std::string_view option_prefixes = "/-;";

// The format line goes to standard error where the image itself goes to
// standard output's file, pipe or device, so that the image stays alone
// there.
void report_format(std::optional<record_format> format, std::string_view output_name)
{
    const std::string_view text = !format                         ? msg::format_unknown
                                  : *format == record_format::srec ? msg::format_srec
                                                                   : msg::format_ihex;
    kit::console &console = kit::names_standard_output(output_name) ? kit::std_err : kit::std_out;
    console.print({text});
}

}  // namespace

namespace {

enum option_index { fill_option, size_option, start_option, overlap_option, crc32_option };
constexpr kit::option_spec options[] = {
    {.name = "fill", .takes_value = true},
    {.name = "size", .takes_value = true},
    // The image's first address, which a bias would move.
    {.name = "start", .takes_value = true, .excludes_dos_option = true},
    {.name = "overlap", .takes_value = true},
    {.name = "crc32", .takes_value = true},
};
constexpr std::uint64_t largest_image = std::uint64_t{1} << 32;

bool read_option(image_options &image, std::size_t index, std::string_view value)
{
    switch (index) {
    case fill_option:
        if (const auto byte = kit::byte_value(value)) {
            image.fill = *byte;
            return true;
        }
        return false;
    case size_option:
        image.size = kit::count_value(value, 1, largest_image);
        return image.size.has_value();
    case start_option:
        image.start = kit::address_value(value);
        return image.start.has_value();
    case overlap_option:
        image.refuse_overlaps = value == "error";
        return value == "error" || value == "last";
    default:
        image.crc32_at = kit::address_value(value);
        return image.crc32_at.has_value();
    }
}

}  // namespace

config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args)
{
    config c;
    const int dos_option = kit::option_argument_index(argc, argv, option_prefixes);
    kit::read_long_options_or_exit(args, options, dos_option ? argv[dos_option] : "",
                                   dos_option ? args.dos_positions[dos_option - 1] : 0,
                                   [&](std::size_t index, std::string_view value) {
                                       return read_option(c.image, index, value);
                                   });
    c.bias = kit::option_value_or_exit(argc, argv, option_prefixes, msg::bad_bias);
    c.input_name = kit::file_argument(argc, argv, 0, option_prefixes);
    c.output_name = kit::file_argument(argc, argv, 1, option_prefixes);
    if (!c.input_name)
        kit::exit_with(msg::no_input_name, 1);
    return c;
}

void convert(const config &c)
{
    kit::file_id input_id;
    kit::open_input_or_exit(input, c.input_name, kit::stream_mode::text, &input_id, msg::cannot_open_tail);
    const std::optional<record_format> format = detect_format(input);
    input.rewind();
    report_format(format, c.output_name ? std::string(c.output_name) : kit::derived_name(c.input_name, ".BIN"));
    const std::string output_name = kit::output_name_or_exit(c.output_name, c.input_name, ".BIN", msg::cannot_open_tail);
    kit::open_output_or_exit(output, output_name, kit::stream_mode::binary, {input_id}, nullptr,
                             msg::cannot_open_tail);

    // A file with no mark is read as Intel HEX: the records decide.
    data_records records(input, format.value_or(record_format::ihex));
    std::uint64_t size = 0;
    // Pass 1: where the image starts.
    if (const std::optional<std::uint32_t> first = first_record_address_or_exit(records)) {
        // Pass 2: the records appended, as long as they rise.  Passes 3 and
        // 4, for a file whose records do not, or one whose first record
        // lies below --start: the image laid out by address.
        std::optional<std::uint64_t> rising;
        if (!c.image.start || *first >= *c.image.start) {
            const std::int64_t start = c.image.start ? std::int64_t{*c.image.start} : std::int64_t{*first} - c.bias;
            rising = write_rising_image_or_exit(records, output, start, c.image);
        }
        size = rising ? *rising : lay_out_image_or_exit(records, output, c.bias, c.image);
    } else if (!format) {
        // Not a hex file at all (a C source, a binary given by mistake):
        // an empty image would pass for a conversion.
        kit::exit_process(1);
    } else if (c.image.size || c.image.crc32_at) {
        size = write_background_or_exit(output, c.bias, c.image);
    }

    input.close();
    output.close();
    kit::commit_outputs();
    kit::print_size_in_full(msg::size_head, size, 4);
    kit::exit_process(0);
}

}  // namespace recflat

// IMGCAST: a flat binary file to Intel HEX data records of 16 bytes from a
// start address, with extended linear address records for the addresses
// above 64 KiB, on a file or on standard output.
#include <cstdint>
#include <string_view>

#include "arguments.hpp"
#include "hex_record_writer.hpp"
#include "host_files.hpp"
#include "messages.hpp"
#include "number_text.hpp"
#include "opening.hpp"
#include "streams.hpp"
#include "summary.hpp"

namespace msg = imgcast::msg;

namespace {

kit::stream input;
kit::stream output_file;

constexpr std::string_view option_prefixes = "/-";

// The named file, or standard output.  Standard output then carries the
// records: a full disk must not pass for success, nor may the records go
// into the input they are made of ("imgcast ROM.BIN >> ROM.BIN" would feed
// on itself) or nowhere.
kit::stream &open_records(const char *name, const kit::file_id &input_id)
{
    if (name) {
        kit::open_output_or_exit(output_file, name, kit::stream_mode::text, {input_id});
        return output_file;
    }
    kit::std_out.exit_on_fault();
    // Records on the null device that stands in for a closed standard
    // output would be lost while the run reports success.
    if (kit::host::started_without(1) || kit::same_file(kit::file_id_of(kit::std_out.fd()), input_id))
        kit::exit_with(kit::text::write_error, 1);
    return kit::std_out;
}

void print_summary(std::uint32_t start, std::uint32_t count)
{
    kit::print_size(msg::size_head, count, 4);
    kit::std_err.print({msg::range_head, kit::hex(start, 4), msg::range_between, kit::hex(start + count, 4),
                        msg::range_tail});
}

}  // namespace

int main(int argc, char **argv)
{
    kit::open_run(argc, argv, {msg::banner, true, 2, &kit::std_err},
                  {kit::text::heading_function, msg::help_function, kit::text::heading_usage, msg::help_usage,
                   kit::text::heading_description, msg::help_description});

    const auto start = static_cast<std::uint32_t>(kit::option_value_or_exit(argc, argv, option_prefixes, msg::bad_address));
    const char *input_name = kit::file_argument(argc, argv, 0, option_prefixes);
    if (!input_name)
        kit::exit_with(msg::no_input, 1);
    kit::file_id input_id;
    kit::open_input_or_exit(input, input_name, kit::stream_mode::binary, &input_id);
    kit::stream &out = open_records(kit::file_argument(argc, argv, 1, option_prefixes), input_id);

    imgcast::hex_record_writer records(out, start);
    imgcast::write_records(input, records);

    input.close();
    out.close();
    kit::commit_outputs();
    print_summary(start, records.bytes_taken());
    kit::exit_process(0);
}

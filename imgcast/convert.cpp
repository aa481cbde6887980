#include "convert.hpp"

#include <string_view>

#include "arguments.hpp"
#include "hex_record_writer.hpp"
#include "host_files.hpp"
#include "messages.hpp"
#include "number_text.hpp"
#include "streams.hpp"
#include "summary.hpp"

namespace imgcast {
namespace {

kit::stream input;
kit::stream output_file;

constexpr std::string_view option_prefixes = "/-";

// The named file, or standard output.  Standard output then carries the
// records: a full disk must not pass for success, nor may the records go
// into the input they are made of ("imgcast ROM.BIN >> ROM.BIN" would feed
// on itself) or nowhere.
kit::stream &open_records_or_exit(const char *name, const kit::file_id &input_id)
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

config read_config_or_exit(int argc, char **argv)
{
    config c = {
        .input_name = kit::file_argument(argc, argv, 0, option_prefixes),
        .output_name = kit::file_argument(argc, argv, 1, option_prefixes),
        .start = static_cast<std::uint32_t>(kit::option_value_or_exit(argc, argv, option_prefixes, msg::bad_address)),
    };
    if (!c.input_name)
        kit::exit_with(msg::no_input, 1);
    return c;
}

void convert(const config &c)
{
    kit::file_id input_id;
    kit::open_input_or_exit(input, c.input_name, kit::stream_mode::binary, &input_id);
    kit::stream &out = open_records_or_exit(c.output_name, input_id);
    hex_record_writer records(out, c.start);
    write_records(input, records);
    input.close();
    out.close();
    kit::commit_outputs();
    print_summary(c.start, records.bytes_taken());
    kit::exit_process(0);
}

}  // namespace imgcast

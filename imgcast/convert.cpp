#include "convert.hpp"

#include <string_view>

#include "arguments.hpp"
#include "hex_record_writer.hpp"
#include "data_files.hpp"
#include "messages.hpp"
#include "number_text.hpp"
#include "process.hpp"
#include "summary.hpp"

namespace imgcast {
namespace {

kit::input input;
kit::output output;

constexpr std::string_view option_prefixes = "/-";

// The named file, or standard output.  Standard output then carries the
// records: a full disk must not pass for success, nor may the records go
// into the input they are made of ("imgcast ROM.BIN >> ROM.BIN" would feed
// on itself) or nowhere.
void open_records_or_exit(const char *name, const kit::file_id &input_id)
{
    if (name)
        kit::open_output_or_exit(output, name, kit::stream_mode::text, {input_id});
    else
        kit::open_standard_output_or_exit(output, kit::stream_mode::text, input_id);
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
    open_records_or_exit(c.output_name, input_id);
    hex_record_writer records(output, c.start);
    write_records(input, records);
    input.close();
    output.close();
    kit::commit_outputs();
    print_summary(c.start, records.bytes_taken());
    kit::exit_process(0);
}

}  // namespace imgcast

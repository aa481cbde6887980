#include "imgcast/convert.hpp"

#include <algorithm>
#include <string_view>

#include "run/arguments.hpp"
#include "run/data_files.hpp"
#include "imgcast/messages.hpp"
#include "io/progress.hpp"
#include "records/hex_record_writer.hpp"
#include "text/number_text.hpp"
#include "run/process.hpp"
#include "run/summary.hpp"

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

// All of in as records, then the end record, each chunk after the
// progress display that stands before it.
void write_records(kit::input &in, kit::hex_record_writer &records)
{
    unsigned char spare[16 * 255];
    std::size_t n = 0;
    while (const unsigned char *chunk = in.next_bytes(records.chunk_size(), spare, n)) {
        kit::show_progress(static_cast<std::int32_t>(records.bytes_taken()));
        records.write_chunk(chunk, n);
    }
    records.write_end();
}

void print_summary(std::uint32_t start, std::uint32_t count)
{
    kit::print_size(msg::size_head, count, 4);
    kit::std_err.print({msg::range_head, kit::hex(start, 4), msg::range_between, kit::hex(start + count, 4),
                        msg::range_tail});
}

}  // namespace

namespace {

enum option_index { record_size_option, srec_option, entry_option };
constexpr kit::option_spec options[] = {
    {.name = "record-size", .takes_value = true},
    {.name = "srec", .takes_value = false},
    {.name = "entry", .takes_value = true},
};

// The most data an S3 record's count byte holds beside its address and
// checksum; a larger count would wrap into a record that no reader takes.
constexpr int most_srec_record_size = 250;

bool read_option(config &c, std::size_t index, std::string_view value)
{
    switch (index) {
    case record_size_option:
        if (const auto count = kit::count_value(value, 1, c.srec ? most_srec_record_size : 255)) {
            c.record_size = static_cast<int>(*count);
            return true;
        }
        return false;
    case srec_option:
        c.srec = true;
        return true;
    default:
        c.entry = kit::address_value(value);
        return c.entry.has_value();
    }
}

// Whether --srec stands anywhere among the options, which a record size
// before it is checked against.
bool asks_for_srec(const kit::split_arguments &args)
{
    return std::any_of(args.long_options.begin(), args.long_options.end(),
                       [](const kit::long_option &opt) { return opt.name == options[srec_option].name; });
}

// The highest address the S-records must hold, as a full number: the
// image's last byte from start, or the entry address, never cut to fit;
// none where the image's size is not known before it is read.
std::optional<std::uint64_t> highest_address(const kit::input &in, std::uint32_t start,
                                             std::optional<std::uint32_t> entry)
{
    const std::optional<std::uint64_t> size = kit::host::regular_file_size(in.fd());
    if (!size)
        return std::nullopt;
    return std::max<std::uint64_t>(std::uint64_t{start} + std::max<std::uint64_t>(*size, 1) - 1, entry.value_or(0));
}

}  // namespace

config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args)
{
    config c;
    c.srec = asks_for_srec(args);
    kit::read_long_options_or_exit(args, options, {}, 0, [&](std::size_t index, std::string_view value) {
        return read_option(c, index, value);
    });
    c.start = static_cast<std::uint32_t>(kit::option_value_or_exit(argc, argv, option_prefixes, msg::bad_address));
    c.input_name = kit::file_argument(argc, argv, 0, option_prefixes);
    c.output_name = kit::file_argument(argc, argv, 1, option_prefixes);
    if (!c.input_name)
        kit::exit_with(msg::no_input, 1);
    return c;
}

void convert(const config &c)
{
    kit::file_id input_id;
    kit::open_input_or_exit(input, c.input_name, kit::stream_mode::binary, &input_id);
    open_records_or_exit(c.output_name, input_id);
    const kit::record_options shape = {
        .record_size = c.record_size,
        .srec_address_bytes = c.srec ? kit::srec_address_bytes_for(highest_address(input, c.start, c.entry)) : 0,
        .entry = c.entry,
    };
    kit::hex_record_writer records(output, c.start, shape);
    write_records(input, records);
    input.close();
    output.close();
    kit::commit_outputs();
    print_summary(c.start, records.bytes_taken());
    kit::exit_process(0);
}

}  // namespace imgcast

#include "split.hpp"

#include <string>

#include "arguments.hpp"
#include "data_files.hpp"
#include "lane_split.hpp"
#include "messages.hpp"
#include "process.hpp"
#include "summary.hpp"

namespace lanefork {
namespace {

kit::input input;
kit::output even_file;
kit::output odd_file;

}  // namespace

config read_config(int argc, char **argv)
{
    return {
        .input_name = argv[1],
        .even_name = kit::file_argument(argc, argv, 1),
        .odd_name = kit::file_argument(argc, argv, 2),
    };
}

void split(const config &c)
{
    kit::file_id input_id;
    kit::open_input_or_exit(input, c.input_name, kit::stream_mode::binary, &input_id);
    // Both lanes are named after the input, also when the even one is given.
    const std::string even_name = kit::output_name_or_exit(c.even_name, c.input_name, ".EVN");
    const std::string odd_name = kit::output_name_or_exit(c.odd_name, c.input_name, ".ODD");
    // Checked by name before either lane is opened: opening the even lane
    // would already cut the file both names share.
    if (kit::names_same_file(even_name, odd_name))
        kit::exit_cannot_open(odd_name);
    kit::file_id even_id;
    kit::open_output_or_exit(even_file, even_name, kit::stream_mode::binary, {input_id}, &even_id);
    kit::open_output_or_exit(odd_file, odd_name, kit::stream_mode::binary, {input_id, even_id});

    const lane_counts counts = split_lanes(input, even_file, odd_file);

    // A failed flush or close of a lane ends the run here, without a summary.
    input.close();
    even_file.close();
    odd_file.close();
    kit::commit_outputs();
    kit::print_size(msg::even_size_head, counts.even, 4);
    kit::print_size(msg::odd_size_head, counts.odd, 4);
    kit::exit_process(0);
}

}  // namespace lanefork

#include "join.hpp"

#include <cstdint>
#include <string>

#include "arguments.hpp"
#include "data_files.hpp"
#include "lane_join.hpp"
#include "messages.hpp"
#include "process.hpp"
#include "summary.hpp"

namespace laneknit {
namespace {

kit::input even_file;
kit::input odd_file;
kit::output output;

}  // namespace

config read_config(int argc, char **argv)
{
    return {
        .even_name = argv[1],
        .odd_name = argv[2],
        .output_name = kit::file_argument(argc, argv, 2),
    };
}

void join(const config &c)
{
    kit::file_id even_id;
    kit::file_id odd_id;
    kit::open_input_or_exit(even_file, c.even_name, kit::stream_mode::binary, &even_id);
    kit::open_input_or_exit(odd_file, c.odd_name, kit::stream_mode::binary, &odd_id);
    // Refused when it would empty an input: the even file ROM.BIN derives
    // its own name.
    const std::string output_name = kit::output_name_or_exit(c.output_name, c.even_name, ".BIN");
    kit::open_output_or_exit(output, output_name, kit::stream_mode::binary, {even_id, odd_id});

    const std::uint32_t pairs = join_lanes(even_file, odd_file, output);

    // A failed flush or close of the output ends the run here, without a
    // summary.
    even_file.close();
    odd_file.close();
    output.close();
    kit::commit_outputs();
    kit::print_size(msg::size_head, pairs, 1);
    kit::exit_process(0);
}

}  // namespace laneknit

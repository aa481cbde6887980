// LANEKNIT: interleaves an even-byte file and an odd-byte file into one
// file, undoing LANEFORK byte for byte.
#include <cstdint>
#include <string>

#include "arguments.hpp"
#include "host_files.hpp"
#include "lane_join.hpp"
#include "messages.hpp"
#include "opening.hpp"
#include "streams.hpp"
#include "summary.hpp"

namespace msg = laneknit::msg;

namespace {

kit::stream even_file;
kit::stream odd_file;
kit::stream output;

}  // namespace

int main(int argc, char **argv)
{
    kit::open_run(argc, argv, {msg::banner, true, 3, &kit::std_err},
                  {kit::text::heading_function, msg::help_function, kit::text::heading_usage, msg::help_usage,
                   kit::text::heading_description, msg::help_description_1, msg::help_description_2});

    kit::file_id even_id;
    kit::file_id odd_id;
    kit::open_input_or_exit(even_file, argv[1], kit::stream_mode::binary, &even_id);
    kit::open_input_or_exit(odd_file, argv[2], kit::stream_mode::binary, &odd_id);
    // Refused when it would empty an input: the even file ROM.BIN derives
    // its own name.
    const std::string output_name =
        kit::output_name_or_exit(kit::file_argument(argc, argv, 2), argv[1], ".BIN");
    kit::open_output_or_exit(output, output_name, kit::stream_mode::binary, {even_id, odd_id});

    const std::uint32_t pairs = laneknit::join_lanes(even_file, odd_file, output);

    // A failed flush or close of the output ends the run here, without a
    // summary.
    even_file.close();
    odd_file.close();
    output.close();
    kit::commit_outputs();
    kit::print_size(msg::size_head, pairs, 1);
    kit::exit_process(0);
}

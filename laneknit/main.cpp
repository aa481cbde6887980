// LANEKNIT: interleaves an even-byte file and an odd-byte file into one
// file, undoing LANEFORK byte for byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "file_names.hpp"
#include "host_files.hpp"
#include "lane_join.hpp"
#include "lone_flag.hpp"
#include "messages.hpp"
#include "number_text.hpp"
#include "streams.hpp"

namespace msg = laneknit::msg;

namespace {

kit::stream even_file;
kit::stream odd_file;
kit::stream output;

void write_help()
{
    for (std::string_view line :
         {kit::text::heading_function, msg::help_function, kit::text::heading_usage,
          msg::help_usage, kit::text::heading_description, msg::help_description_1,
          msg::help_description_2})
        kit::std_err.print({line});
}

}  // namespace

int main(int argc, char **argv)
{
    kit::init_console();
    kit::answer_version(argc, argv, msg::banner);
    kit::std_err.print({msg::banner});
    if (argc < 3 || kit::asks_for_help(argc, argv)) {
        write_help();
        kit::exit_process(0);
    }

    kit::file_id even_id;
    kit::file_id odd_id;
    if (!kit::open_input(even_file, argv[1], kit::stream_mode::binary, &even_id))
        kit::exit_cannot_open(argv[1]);
    if (!kit::open_input(odd_file, argv[2], kit::stream_mode::binary, &odd_id))
        kit::exit_cannot_open(argv[2]);
    bool derived = argc <= 3;
    std::string output_name = derived ? kit::derived_name(argv[1], ".BIN") : std::string(argv[3]);
    if (derived && !kit::derived_name_usable(output_name))
        kit::exit_cannot_open(output_name);
    // Refused when it would empty an input: the even file ROM.BIN derives
    // its own name.
    if (!kit::open_output(output, output_name, kit::stream_mode::binary, {even_id, odd_id}))
        kit::exit_cannot_open(output_name);

    std::uint32_t pairs = laneknit::join_lanes(even_file, odd_file, output);

    // A failed flush or close of the output ends the run here, without a
    // summary.
    even_file.close();
    odd_file.close();
    output.close();
    kit::std_err.print({msg::size_head, kit::dec(static_cast<std::int32_t>(pairs)),
                        msg::size_hex_open, kit::hex1(pairs), msg::size_tail});
    kit::exit_process(0);
}

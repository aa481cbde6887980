// LANEFORK: splits a file into its even-offset and its odd-offset bytes, one
// file each, for the two 8-bit memories of a 16-bit bus.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "file_names.hpp"
#include "host_files.hpp"
#include "lane_split.hpp"
#include "lone_flag.hpp"
#include "messages.hpp"
#include "number_text.hpp"
#include "streams.hpp"

namespace msg = lanefork::msg;

namespace {

kit::stream input;
kit::stream even_file;
kit::stream odd_file;

void write_help()
{
    for (std::string_view line :
         {kit::text::heading_function, msg::help_function, kit::text::heading_usage,
          msg::help_usage, kit::text::heading_description, msg::help_description_1,
          msg::help_description_2, msg::help_description_3})
        kit::std_err.print({line});
}

// The lane's name as given, or derived from the input's name.  The base is
// always the input, also when the even file is named.  A derived name with
// an empty base is refused before anything is created.
std::string lane_name(int argc, char **argv, int position, std::string_view ext)
{
    if (argc > position)
        return argv[position];
    std::string name = kit::derived_name(argv[1], ext);
    if (!kit::derived_name_usable(name))
        kit::exit_cannot_open(name);
    return name;
}

// Refuses what would cut an input or the other lane, before cutting anything.
void create_lane(kit::stream &lane, const std::string &name,
                 std::initializer_list<kit::file_id> taken, kit::file_id *id = nullptr)
{
    if (!kit::open_output(lane, name, kit::stream_mode::binary, taken, id))
        kit::exit_cannot_open(name);
}

void print_size(std::string_view head, std::uint32_t count)
{
    kit::std_err.print({head, kit::dec(static_cast<std::int32_t>(count)), msg::size_hex_open,
                        kit::hex4(count), msg::size_tail});
}

}  // namespace

int main(int argc, char **argv)
{
    kit::init_console();
    kit::answer_version(argc, argv, msg::banner);
    kit::std_err.print({msg::banner});
    if (argc < 2 || kit::asks_for_help(argc, argv)) {
        write_help();
        kit::exit_process(0);
    }

    kit::file_id input_id;
    if (!kit::open_input(input, argv[1], kit::stream_mode::binary, &input_id))
        kit::exit_cannot_open(argv[1]);
    std::string even_name = lane_name(argc, argv, 2, ".EVN");
    std::string odd_name = lane_name(argc, argv, 3, ".ODD");
    // Checked by name before either lane is opened: opening the even lane
    // would already cut the file both names share.
    if (kit::names_same_file(even_name, odd_name))
        kit::exit_cannot_open(odd_name);
    kit::file_id even_id;
    create_lane(even_file, even_name, {input_id}, &even_id);
    create_lane(odd_file, odd_name, {input_id, even_id});

    lanefork::lane_counts counts = lanefork::split_lanes(input, even_file, odd_file);

    // A failed flush or close of a lane ends the run here, without a summary.
    input.close();
    even_file.close();
    odd_file.close();
    print_size(msg::even_size_head, counts.even);
    print_size(msg::odd_size_head, counts.odd);
    kit::exit_process(0);
}

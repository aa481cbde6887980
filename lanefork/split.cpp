#include "lanefork/split.hpp"

#include <cstdint>
#include <string>

#include "run/arguments.hpp"
#include "run/data_files.hpp"
#include "lanefork/lane_split.hpp"
#include "lanefork/messages.hpp"
#include "run/process.hpp"
#include "run/summary.hpp"

namespace lanefork {
namespace {

kit::input input;
kit::output lane_files[most_lanes];

// Two lanes are named after the input where no name is given, also when
// the even one is.
std::vector<std::string> lane_names_or_exit(const config &c)
{
    std::vector<std::string> names;
    if (c.lane_names.size() == 2) {
        names.push_back(kit::output_name_or_exit(c.lane_names[0], c.input_name, ".EVN"));
        names.push_back(kit::output_name_or_exit(c.lane_names[1], c.input_name, ".ODD"));
    } else {
        names.assign(c.lane_names.begin(), c.lane_names.end());
    }
    return names;
}

// Checked by name before any lane is opened: opening one would already cut
// the file a later one shares with it.
void refuse_shared_names_or_exit(const std::vector<std::string> &names)
{
    for (std::size_t later = 1; later < names.size(); ++later)
        for (std::size_t earlier = 0; earlier < later; ++earlier)
            if (kit::names_same_file(names[earlier], names[later]))
                kit::exit_cannot_open(names[later]);
}

void print_summary(const std::vector<std::uint32_t> &counts)
{
    if (counts.size() == 2) {
        kit::print_size(msg::even_size_head, counts[0], 4);
        kit::print_size(msg::odd_size_head, counts[1], 4);
        return;
    }
    for (std::size_t lane = 0; lane < counts.size(); ++lane) {
        std::string head(msg::lane_size_head);
        head += static_cast<char>('0' + lane);
        head += msg::lane_size_after_number;
        kit::print_size(head, counts[lane], 4);
    }
}

}  // namespace

config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args)
{
    const auto lanes = static_cast<std::size_t>(kit::only_count_option_or_exit(args, "lanes", 2, most_lanes, 2));
    // Names are derived for two lanes only.
    kit::need_file_names_or_exit(argc, lanes == 2 ? 1 : static_cast<int>(lanes) + 1);
    config c;
    c.input_name = argv[1];
    for (std::size_t lane = 0; lane < lanes; ++lane)
        c.lane_names.push_back(kit::file_argument(argc, argv, static_cast<int>(lane) + 1));
    return c;
}

void split(const config &c)
{
    kit::file_id input_id;
    kit::open_input_or_exit(input, c.input_name, kit::stream_mode::binary, &input_id);
    const std::vector<std::string> names = lane_names_or_exit(c);
    refuse_shared_names_or_exit(names);
    std::vector<kit::file_id> opened = {input_id};
    std::vector<kit::output *> lanes;
    for (std::size_t lane = 0; lane < names.size(); ++lane) {
        kit::file_id id;
        kit::open_output_or_exit(lane_files[lane], names[lane], kit::stream_mode::binary, opened, &id);
        lane_files[lane].share_large_buffer(names.size());
        opened.push_back(id);
        lanes.push_back(&lane_files[lane]);
    }

    const std::vector<std::uint32_t> counts = split_into_lanes(input, lanes);

    // A failed flush or close of a lane ends the run here, without a summary.
    input.close();
    for (kit::output *lane : lanes)
        lane->close();
    kit::commit_outputs();
    print_summary(counts);
    kit::exit_process(0);
}

}  // namespace lanefork

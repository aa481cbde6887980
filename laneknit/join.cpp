#include "laneknit/join.hpp"

#include <cstdint>
#include <string>

#include "run/arguments.hpp"
#include "run/data_files.hpp"
#include "laneknit/lane_join.hpp"
#include "laneknit/messages.hpp"
#include "run/process.hpp"
#include "run/summary.hpp"

namespace laneknit {
namespace {

constexpr std::size_t most_lanes = 8;

kit::input lane_files[most_lanes];
kit::output output;

}  // namespace

config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args)
{
    const auto lanes = static_cast<std::size_t>(kit::only_count_option_or_exit(args, "lanes", 2, most_lanes, 2));
    // The image's name is derived for two lanes only.
    kit::need_file_names_or_exit(argc, static_cast<int>(lanes) + (lanes == 2 ? 0 : 1));
    config c;
    for (std::size_t lane = 0; lane < lanes; ++lane)
        c.lane_names.push_back(kit::file_argument(argc, argv, static_cast<int>(lane)));
    c.output_name = kit::file_argument(argc, argv, static_cast<int>(lanes));
    return c;
}

void join(const config &c)
{
    std::vector<kit::file_id> ids(c.lane_names.size());
    std::vector<kit::input *> lanes;
    for (std::size_t lane = 0; lane < c.lane_names.size(); ++lane) {
        kit::open_input_or_exit(lane_files[lane], c.lane_names[lane], kit::stream_mode::binary, &ids[lane]);
        lane_files[lane].share_large_fill(c.lane_names.size());
        lanes.push_back(&lane_files[lane]);
    }
    // Refused when it would empty an input: the even file ROM.BIN derives
    // its own name.
    const std::string output_name = kit::output_name_or_exit(c.output_name, c.lane_names[0], ".BIN");
    kit::open_output_or_exit(output, output_name, kit::stream_mode::binary, ids);

    const std::uint32_t rounds = join_all_lanes(lanes, output);

    // A failed flush or close of the output ends the run here, without a
    // summary.
    for (kit::input *lane : lanes)
        lane->close();
    output.close();
    kit::commit_outputs();
    kit::print_size(msg::size_head, rounds, 1);
    kit::exit_process(0);
}

}  // namespace laneknit

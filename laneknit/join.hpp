// A run of laneknit: what it is asked to do, and the join itself.
#ifndef LANEKNIT_JOIN_HPP
#define LANEKNIT_JOIN_HPP

#include <vector>

#include "run/long_options.hpp"

namespace laneknit {

// What a run is asked to do, read from its arguments.
struct config {
    std::vector<const char *> lane_names;  // in lane order
    // nullptr: the first lane's name with ".BIN", for two lanes only.
    const char *output_name = nullptr;
};

// The arguments of a run: the lanes, the image, and --lanes.  A value that
// cannot be read, an option it does not take, or fewer names than the
// lanes need (the two lanes alone, whose image's name is derived) ends the
// run.
config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args);

// The whole join: the image written and given its name, the summary; then
// the process ends with its status (1 and the message on every fault).
[[noreturn]] void join(const config &c);

}  // namespace laneknit

#endif

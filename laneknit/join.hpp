// A run of laneknit: what it is asked to do, and the join itself.
#ifndef LANEKNIT_JOIN_HPP
#define LANEKNIT_JOIN_HPP

#include <vector>

#include "run/long_options.hpp"
#include "run/opening.hpp"

namespace laneknit {

// What a run is asked to do, read from its arguments.
struct config {
    std::vector<const char *> lane_names;  // in lane order
    // nullptr: the first lane's name with ".BIN", for two lanes only.
    const char *output_name = nullptr;
};

// The arguments of a run: the lanes, the image, and --lanes.  A value that
// cannot be read or an option it does not take ends the run; too few names
// for more than two lanes show the help as a run with too few arguments
// does.
config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args, const kit::run_opening &opening);

// The whole join: the image written and given its name, the summary; then
// the process ends with its status (1 and the message on every fault).
[[noreturn]] void join(const config &c);

}  // namespace laneknit

#endif

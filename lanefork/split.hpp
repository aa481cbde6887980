// A run of lanefork: what it is asked to do, and the split itself.
#ifndef LANEFORK_SPLIT_HPP
#define LANEFORK_SPLIT_HPP

#include <vector>

#include "run/long_options.hpp"

namespace lanefork {

// What a run is asked to do, read from its arguments.
struct config {
    const char *input_name = nullptr;
    // One name a lane, in lane order; for two lanes nullptr where the
    // input's name with ".EVN" or ".ODD" stands in.
    std::vector<const char *> lane_names;
};

// The arguments of a run: the image, then the lanes' names, and --lanes.
// A value that cannot be read, an option it does not take, or fewer names
// than the lanes need (the image alone for two lanes, whose names are
// derived) ends the run.
config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args);

// The whole split: every lane written and given its name, the summary;
// then the process ends with its status (1 and the message on every fault).
[[noreturn]] void split(const config &c);

}  // namespace lanefork

#endif

// A run of imgcast: what it is asked to do, and the conversion itself.
#ifndef IMGCAST_CONVERT_HPP
#define IMGCAST_CONVERT_HPP

#include <cstdint>
#include <optional>

#include "run/long_options.hpp"

namespace imgcast {

// What a run is asked to do, read from its arguments.
struct config {
    const char *input_name = nullptr;
    const char *output_name = nullptr;  // nullptr: the records go to standard output
    std::uint32_t start = 0;            // the address of the image's first byte
    int record_size = 16;               // --record-size
    bool srec = false;                  // --srec
    std::optional<std::uint32_t> entry;  // --entry
};

// The arguments of a run: the first file name is the image, the second the
// records' file, the first option the start address, and the long options.
// A value that cannot be read, an option it does not take, or no image
// name ends the run with its message.
config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args);

// The whole conversion: the records written, the output given its name,
// the summary; then the process ends with its status (1 and the message on
// every fault).
[[noreturn]] void convert(const config &c);

}  // namespace imgcast

#endif

// A run of recflat: what it is asked to do, and the conversion itself.
#ifndef RECFLAT_CONVERT_HPP
#define RECFLAT_CONVERT_HPP

#include <cstdint>

#include "recflat/image_passes.hpp"
#include "run/long_options.hpp"

namespace recflat {

// What a run is asked to do, read from its arguments.
struct config {
    const char *input_name = nullptr;
    const char *output_name = nullptr;  // nullptr: the input's name with ".BIN"
    std::int32_t bias = 0;              // the lead of fill before the first record; negative shortens the gaps
    image_options image;                // --fill, --size, --start, --overlap, --crc32
};

// The arguments of a run: the first file name is the input, the second the
// output, the first option the bias, and the long options.  A value that
// cannot be read, an option it does not take, or no input name ends the
// run with its message.
config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args);

// The whole conversion: the format found out, the image written in its
// passes, the output given its name, the summary; then the process ends
// with its status (1 and the message on every fault).
[[noreturn]] void convert(const config &c);

}  // namespace recflat

#endif

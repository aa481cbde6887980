// A run of recmerge: what it is asked to do, and the merge itself.
#ifndef RECMERGE_MERGE_HPP
#define RECMERGE_MERGE_HPP

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "recmerge/address_runs.hpp"
#include "run/long_options.hpp"

namespace recmerge {

// What a run is asked to do, read from its arguments.
struct config {
    std::vector<const char *> input_names;
    const char *output_name = nullptr;  // nullptr: the records go to standard output
    int record_size = 16;               // --record-size
    bool srec = false;                  // --srec
    std::optional<std::uint32_t> entry;  // --entry
    bool overlap_last = false;           // --overlap=last
    std::optional<window> crop;          // --crop
    std::vector<window> excluded;        // every --exclude
    std::int64_t offset = 0;             // --offset
    std::optional<std::uint32_t> crc32;  // --crc32
    std::string_view crc32_argument;     // as its refusal quotes it
    std::uint8_t fill = 0xFF;            // --fill
    bool map = false;                    // --map
};

// The arguments of a run: every one that is not a long option is an
// input's name, in order.  A value that cannot be read, an option it does
// not take, two that exclude each other, or no input name ends the run
// with its message.
config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args);

// The whole merge: the inputs read, the records (or the map) written, the
// output given its name, the summary; then the process ends with its
// status (1 and the message on every fault).
[[noreturn]] void merge(const config &c);

}  // namespace recmerge

#endif

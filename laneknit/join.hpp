// A run of laneknit: what it is asked to do, and the join itself.
#ifndef LANEKNIT_JOIN_HPP
#define LANEKNIT_JOIN_HPP

namespace laneknit {

// What a run is asked to do, read from its arguments.
struct config {
    const char *even_name = nullptr;
    const char *odd_name = nullptr;
    const char *output_name = nullptr;  // nullptr: the even lane's name with ".BIN"
};

// The arguments of a run: the even lane, the odd lane, the image.
config read_config(int argc, char **argv);

// The whole join: the image written and given its name, the summary; then
// the process ends with its status (1 and the message on every fault).
[[noreturn]] void join(const config &c);

}  // namespace laneknit

#endif

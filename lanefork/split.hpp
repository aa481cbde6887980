// A run of lanefork: what it is asked to do, and the split itself.
#ifndef LANEFORK_SPLIT_HPP
#define LANEFORK_SPLIT_HPP

namespace lanefork {

// What a run is asked to do, read from its arguments.
struct config {
    const char *input_name = nullptr;
    const char *even_name = nullptr;  // nullptr: the input's name with ".EVN"
    const char *odd_name = nullptr;   // nullptr: the input's name with ".ODD"
};

// The arguments of a run: the image, then the even lane's and the odd
// lane's names.
config read_config(int argc, char **argv);

// The whole split: both lanes written and given their names, the summary;
// then the process ends with its status (1 and the message on every fault).
[[noreturn]] void split(const config &c);

}  // namespace lanefork

#endif

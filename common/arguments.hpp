// A tool's arguments: its file names and its one option.
#ifndef KIT_ARGUMENTS_HPP
#define KIT_ARGUMENTS_HPP

#include <cstdint>
#include <string_view>

namespace kit {

// The n-th argument that is not an option (0 the first), or nullptr.
// Without prefixes every argument is a file name.
const char *file_argument(int argc, char **argv, int n, std::string_view prefixes = {});

// The "%lx" value behind the prefix of the first option argument, 0 when
// there is none.  A tool reads only that one; later options are never
// looked at, even when they hold no number.  A value that cannot be read
// ends the run with bad_value and status 1.
std::int32_t option_value(int argc, char **argv, std::string_view prefixes, std::string_view bad_value);

}  // namespace kit

#endif

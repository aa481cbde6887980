// A tool's arguments: its file names and its one option.  How the host
// delivers them is host_arguments.hpp's.
#ifndef KIT_ARGUMENTS_HPP
#define KIT_ARGUMENTS_HPP

#include <cstdint>
#include <string_view>

namespace kit {

// An option argument: its first byte is one of prefixes, but a "/" name that
// holds another separator ("/dev/full", "//rom.mot") is a file on this host.
bool is_option_argument(std::string_view arg, std::string_view prefixes);

// The n-th argument that is not an option (0 the first), or nullptr.
// Without prefixes every argument is a file name.
const char *file_argument(int argc, char **argv, int n, std::string_view prefixes = {});

// Ends the run with "ﾌｧｲﾙ名が足りない", status 1, where fewer than names
// file names were given (every argument a name).  Only a run with a long
// option comes here short: one without shows the help instead.
void need_file_names_or_exit(int argc, int names);

// Where the first option argument stands, 0 when there is none.
int option_argument_index(int argc, char **argv, std::string_view prefixes);

// The "%lx" value behind the prefix of the first option argument, 0 when
// there is none.  A tool reads only that one; later options are never
// looked at, even when they hold no number.  A value that cannot be read
// ends the run with bad_value and status 1.
std::int32_t option_value_or_exit(int argc, char **argv, std::string_view prefixes, std::string_view bad_value);

}  // namespace kit

#endif

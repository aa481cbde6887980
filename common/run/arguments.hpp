// A tool's arguments: its file names and its one option.
#ifndef KIT_ARGUMENTS_HPP
#define KIT_ARGUMENTS_HPP

#include <cstdint>
#include <string_view>

namespace kit {

// Puts the host's arguments in place of main's, once, before anything reads
// them (open_run() does).  On POSIX they are main's own.  On Windows they
// are the C runtime's split of the wide command line, each argument turned
// into the ANSI code page character by character: the runtime's own ANSI
// arguments hold a look-alike where the code page lacks a character (E for
// É), and would name another file.
void take_host_arguments(int &argc, char **&argv);

// True when argument i held a character that the ANSI code page cannot
// hold (Windows; never on POSIX).  There it stands as the code page's
// default character "?", which no Windows file name holds, so that the
// argument names no file; for HUSHRM that "?" is no wildcard either.
bool names_no_file(int i);

// The n-th argument that is not an option (0 the first), or nullptr.
// Without prefixes every argument is a file name.
const char *file_argument(int argc, char **argv, int n, std::string_view prefixes = {});

// The "%lx" value behind the prefix of the first option argument, 0 when
// there is none.  A tool reads only that one; later options are never
// looked at, even when they hold no number.  A value that cannot be read
// ends the run with bad_value and status 1.
std::int32_t option_value_or_exit(int argc, char **argv, std::string_view prefixes, std::string_view bad_value);

}  // namespace kit

#endif

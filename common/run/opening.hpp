// A run's set-up, the same for every tool: the host's arguments, the
// console, --version and --help, the banner and the help text.
#ifndef KIT_RUN_OPENING_HPP
#define KIT_RUN_OPENING_HPP

#include <span>
#include <string_view>

#include "io/console.hpp"
#include "run/long_options.hpp"

namespace kit {

struct run_opening {
    std::string_view banner;
    bool opens_with_banner;  // all but the silent delete
    int least_arguments;     // with the program name; fewer show the help
    console *help_console;   // where a run with too few arguments shows it
    std::span<const print_part> help;  // its sections, printed as one call
};

// Takes the host's arguments in place of main's (take_host_arguments()),
// sets up the console, answers --version, writes the banner (on standard
// error), takes the long options out of the arguments, and shows the help
// when too few DOS arguments were given (a run whose only arguments are
// long options is a run with none); the help ends the run with status 0.
// --help alone writes the same texts in the same order, all on standard
// output, so that a pager gets them whole.  argc and argv then hold the
// DOS arguments.
split_arguments open_run(int &argc, char **&argv, const run_opening &opening);

// The help as a run with too few arguments shows it, and status 0.
[[noreturn]] void exit_with_help(const run_opening &opening);

}  // namespace kit

#endif

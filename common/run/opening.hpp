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
    // The option lines that --help alone writes after the help.
    std::span<const print_part> options_help = {};
};

// Takes the host's arguments in place of main's (take_host_arguments()),
// sets up the console, answers --version, writes the banner (on standard
// error), takes the long options out of the arguments, and shows the help
// when too few DOS arguments and no long option were given; the help ends
// the run with status 0.  A run with a long option is never the help: a
// make rule whose file variable is empty must fail, not write the help
// into its target, so the tool then refuses what is missing itself.
// --help alone writes the same texts in the same order, then the option
// lines, all on standard output, so that a pager gets them whole.  argc
// and argv then hold the DOS arguments.
split_arguments open_run(int &argc, char **&argv, const run_opening &opening);

// The help as a run with too few arguments shows it, and status 0.
[[noreturn]] void exit_with_help(const run_opening &opening);

}  // namespace kit

#endif

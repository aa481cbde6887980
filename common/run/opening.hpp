// A run's set-up, the same for every tool: the host's arguments, the
// console, --version and --help, the banner and the help text.
#ifndef KIT_RUN_OPENING_HPP
#define KIT_RUN_OPENING_HPP

#include <initializer_list>
#include <string_view>

#include "console.hpp"

namespace kit {

struct run_opening {
    std::string_view banner;
    bool opens_with_banner;  // all but the silent delete
    int least_arguments;     // with the program name; fewer show the help
    console *help_console;   // where a run with too few arguments shows it
};

// Takes the host's arguments in place of main's (take_host_arguments()),
// sets up the console, answers --version, writes the banner (on standard
// error), and shows the help, its sections as one call, when too few
// arguments were given; the help ends the run with status 0.  --help alone
// writes the same texts in the same order, all on standard output, so that
// a pager gets them whole.
void open_run(int &argc, char **&argv, const run_opening &opening, std::initializer_list<print_part> help);

}  // namespace kit

#endif

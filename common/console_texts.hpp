// The texts every tool writes in the same shape: its opening (banner,
// help, version) and its size summary lines.
#ifndef KIT_CONSOLE_TEXTS_HPP
#define KIT_CONSOLE_TEXTS_HPP

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "streams.hpp"

namespace kit {

struct run_opening {
    std::string_view banner;
    bool opens_with_banner;  // all but the silent delete
    int least_arguments;     // with the program name; fewer show the help
    stream *help_console;    // where a run with too few arguments shows it
};

// Takes the host's arguments in place of main's (take_host_arguments()),
// sets up the console, answers --version, writes the banner (on standard
// error), and shows the help, its sections as one call, when too few
// arguments were given; the help ends the run with status 0.  --help alone
// writes the same texts in the same order, all on standard output, so that
// a pager gets them whole.
void open_run(int &argc, char **&argv, const run_opening &opening, std::initializer_list<print_part> help);

// "<head>%ld (0x%0*lX)\n" on standard error: the count in decimal, then in
// hex with at least hex_digits digits, as 32-bit values (decimal past 2 GiB
// is negative, as a 32-bit long shows it).
void print_size(std::string_view head, std::uint32_t count, int hex_digits);
// The same for a count that 32 bits may not hold (an image past 4 GiB),
// shown in full.
void print_size_in_full(std::string_view head, std::uint64_t count, int hex_digits);

}  // namespace kit

#endif

// HUSHRM: deletes the ordinary files that its wildcard patterns match,
// writing nothing but its help text (or, for --version, its banner).
#include "hushrm/delete_matches.hpp"
#include "hushrm/messages.hpp"
#include "run/opening.hpp"
#include "text/sjis_text.hpp"
#include "run/process.hpp"

namespace msg = hushrm::msg;

namespace {

constexpr kit::print_part help[] = {msg::banner,        kit::text::heading_function, msg::help_function,
                                    kit::text::heading_usage, msg::help_usage, kit::text::heading_description,
                                    msg::help_description, kit::text::heading_caution, msg::help_caution};
constexpr kit::print_part options_help[] = {kit::text::heading_options, msg::help_options, kit::text::see_man_head,
                                            "hushrm\n"};
// least_arguments is compared with argc, which counts the program name, so 2 asks for one argument
// besides it. With opens_with_banner false, the banner stands as the first part of help instead.
constexpr kit::run_opening opening = {.banner = msg::banner, .opens_with_banner = false, .least_arguments = 2,
                                      .help_console = &kit::std_out, .help = help, .options_help = options_help};

}  // namespace

int main(int argc, char **argv)
{
    // A statement of its own, so that open_run() has returned before argc and argv are read for
    // the configuration.
    const kit::split_arguments args = kit::open_run(argc, argv, opening);
    // delete_all() does not return, so the exit status is set there and not here.
    hushrm::delete_all(hushrm::read_config_or_exit(argc, argv, args, opening));
}

// HUSHRM: deletes the ordinary files that its wildcard patterns match,
// writing nothing but its help text (or, for --version, its banner).
#include "console_texts.hpp"
#include "delete_matches.hpp"
#include "lone_flag.hpp"
#include "messages.hpp"
#include "streams.hpp"

namespace msg = hushrm::msg;

int main(int argc, char **argv)
{
    kit::init_console();
    kit::answer_version(argc, argv, msg::banner);
    if (argc < 2 || kit::asks_for_help(argc, argv)) {
        kit::print_help(kit::std_out, {msg::banner, kit::text::heading_function, msg::help_function,
                                       kit::text::heading_usage, msg::help_usage, kit::text::heading_description,
                                       msg::help_description, kit::text::heading_caution, msg::help_caution});
        kit::exit_process(0);
    }
    for (int i = 1; i < argc; ++i)
        hushrm::delete_matches(argv[i]);
    kit::exit_process(0);
}

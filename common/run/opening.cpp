/*
 * Runs a tool's opening steps in a fixed order and hands back its long options. The lone flags
 * have to be answered before take_long_options(), which would take --help out of argv as an
 * ordinary long option.
 */
#include "run/opening.hpp"

#include <vector>

#include "host/host_arguments.hpp"
#include "run/lone_flag.hpp"
#include "run/process.hpp"

namespace kit {

split_arguments open_run(int &argc, char **&argv, const run_opening &opening)
{
    take_host_arguments(argc, argv);
    init_console();
    answer_version(argc, argv, opening.banner);
    const bool help_asked = asks_for_help(argc, argv);
    if (opening.opens_with_banner)
        (help_asked ? std_out : std_err).print({opening.banner});
    if (help_asked) {
        std::vector<print_part> texts(opening.help.begin(), opening.help.end());
        texts.insert(texts.end(), opening.options_help.begin(), opening.options_help.end());
        std_out.print(texts);
        exit_with_asked_texts();
    }
    split_arguments split = take_long_options(argc, argv);
    // argc no longer counts the long options but still counts the program name, so a
    // least_arguments of 2 asks for one DOS argument.
    if (argc < opening.least_arguments && split.long_options.empty())
        exit_with_help(opening);
    return split;
}

void exit_with_help(const run_opening &opening)
{
    opening.help_console->print(opening.help);
    exit_process(0);
}

}  // namespace kit

#include "opening.hpp"

#include "host_arguments.hpp"
#include "lone_flag.hpp"
#include "process.hpp"

namespace kit {

void open_run(int &argc, char **&argv, const run_opening &opening, std::initializer_list<print_part> help)
{
    take_host_arguments(argc, argv);
    init_console();
    answer_version(argc, argv, opening.banner);
    const bool help_asked = asks_for_help(argc, argv);
    if (opening.opens_with_banner)
        (help_asked ? std_out : std_err).print({opening.banner});
    if (help_asked) {
        std_out.print(help);
        exit_with_asked_texts();
    }
    if (argc < opening.least_arguments) {
        opening.help_console->print(help);
        exit_process(0);
    }
}

}  // namespace kit

// RECMERGE: hex files of either format, each data byte at its address, into
// one file of records in rising address order, the gaps left out.
#include "recmerge/merge.hpp"
#include "recmerge/messages.hpp"
#include "run/opening.hpp"
#include "run/process.hpp"
#include "text/sjis_text.hpp"

namespace msg = recmerge::msg;

namespace {

constexpr kit::print_part help[] = {kit::text::heading_function,    msg::help_function, kit::text::heading_usage,
                                    msg::help_usage, kit::text::heading_description, msg::help_description};

}  // namespace

int main(int argc, char **argv)
{
    // Only a run with no argument at all shows the help; one with long
    // options alone is a run that names no input.
    const int least_arguments = argc < 2 ? 2 : 1;
    const kit::split_arguments args =
        kit::open_run(argc, argv,
                      {.banner = msg::banner, .opens_with_banner = true, .least_arguments = least_arguments,
                       .help_console = &kit::std_err, .help = help});
    recmerge::merge(recmerge::read_config_or_exit(argc, argv, args));
}

// recflat: Motorola S-record or Intel HEX to a flat binary image, 0xFF fill.
#include "recflat/convert.hpp"
#include "recflat/messages.hpp"
#include "run/opening.hpp"
#include "run/process.hpp"
#include "text/sjis_text.hpp"

namespace {

constexpr kit::print_part help[] = {"\n", recflat::msg::help};
constexpr kit::print_part options_help[] = {kit::text::heading_options, recflat::msg::help_options,
                                            kit::text::see_man_head, "recflat\n"};

}  // namespace

// Control passes one way: the arguments are split, the config is read from them, and convert works
// from that config alone. If convert returns, the status is 0.
int main(int argc, char **argv)
{
    // The count takes in the program's own name, so 2 asks for one argument after it.
    const kit::split_arguments args =
        kit::open_run(argc, argv,
                      {.banner = recflat::msg::banner, .opens_with_banner = true, .least_arguments = 2,
                       .help_console = &kit::std_out, .help = help, .options_help = options_help});
    recflat::convert(recflat::read_config_or_exit(argc, argv, args));
}

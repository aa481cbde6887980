// LANEKNIT: interleaves the byte lanes of LANEFORK into one file again, byte
// for byte: an even and an odd file, or --lanes of them.
#include "laneknit/join.hpp"
#include "laneknit/messages.hpp"
#include "run/opening.hpp"
#include "run/process.hpp"
#include "text/sjis_text.hpp"

namespace msg = laneknit::msg;

namespace {

constexpr kit::print_part help[] = {kit::text::heading_function, msg::help_function,      kit::text::heading_usage,
                                    msg::help_usage,             kit::text::heading_description,
                                    msg::help_description_1,     msg::help_description_2};
constexpr kit::print_part options_help[] = {kit::text::heading_options, msg::help_options, kit::text::see_man_head,
                                            "laneknit\n"};
constexpr kit::run_opening opening = {.banner = msg::banner, .opens_with_banner = true, .least_arguments = 3,
                                      .help_console = &kit::std_err, .help = help,
                                      .options_help = options_help};

}  // namespace

int main(int argc, char **argv)
{
    const kit::split_arguments args = kit::open_run(argc, argv, opening);
    laneknit::join(laneknit::read_config_or_exit(argc, argv, args));
}

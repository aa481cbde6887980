// LANEFORK: splits a file into its byte lanes, one file each: the even and
// the odd bytes for the two 8-bit memories of a 16-bit bus, or --lanes of
// them side by side on a wider one.
#include "lanefork/messages.hpp"
#include "run/opening.hpp"
#include "run/process.hpp"
#include "text/sjis_text.hpp"
#include "lanefork/split.hpp"

namespace msg = lanefork::msg;

namespace {

constexpr kit::print_part help[] = {kit::text::heading_function,    msg::help_function,   kit::text::heading_usage,
                                    msg::help_usage,                kit::text::heading_description,
                                    msg::help_description_1,        msg::help_description_2,
                                    msg::help_description_3};
constexpr kit::print_part options_help[] = {kit::text::heading_options, msg::help_options, kit::text::see_man_head,
                                            "lanefork\n"};
constexpr kit::run_opening opening = {.banner = msg::banner, .opens_with_banner = true, .least_arguments = 2,
                                      .help_console = &kit::std_err, .help = help,
                                      .options_help = options_help};

}  // namespace

int main(int argc, char **argv)
{
    const kit::split_arguments args = kit::open_run(argc, argv, opening);
    lanefork::split(lanefork::read_config_or_exit(argc, argv, args));
}

// IMGCAST: a flat binary file to Intel HEX data records of 16 bytes from a
// start address, with extended linear address records for the addresses
// above 64 KiB, on a file or on standard output.
#include "imgcast/convert.hpp"
#include "imgcast/messages.hpp"
#include "run/opening.hpp"
#include "run/process.hpp"
#include "text/sjis_text.hpp"

namespace msg = imgcast::msg;

namespace {

constexpr kit::print_part help[] = {kit::text::heading_function,    msg::help_function, kit::text::heading_usage,
                                    msg::help_usage, kit::text::heading_description, msg::help_description};
constexpr kit::print_part options_help[] = {kit::text::heading_options, msg::help_options, kit::text::see_man_head,
                                            "imgcast\n"};

}  // namespace

int main(int argc, char **argv)
{
    const kit::split_arguments args =
        kit::open_run(argc, argv,
                      {.banner = msg::banner, .opens_with_banner = true, .least_arguments = 2,
                       .help_console = &kit::std_err, .help = help, .options_help = options_help});
    imgcast::convert(imgcast::read_config_or_exit(argc, argv, args));
}

// recflat: Motorola S-record or Intel HEX to a flat binary image, 0xFF fill.
#include "convert.hpp"
#include "messages.hpp"
#include "opening.hpp"
#include "process.hpp"

int main(int argc, char **argv)
{
    kit::open_run(argc, argv,
                  {.banner = recflat::msg::banner, .opens_with_banner = true, .least_arguments = 2,
                   .help_console = &kit::std_out},
                  {"\n", recflat::msg::help});
    recflat::convert(recflat::read_config_or_exit(argc, argv));
}

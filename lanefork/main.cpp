// LANEFORK: splits a file into its even-offset and its odd-offset bytes, one
// file each, for the two 8-bit memories of a 16-bit bus.
#include "messages.hpp"
#include "opening.hpp"
#include "sjis_text.hpp"
#include "split.hpp"
#include "process.hpp"

namespace msg = lanefork::msg;

int main(int argc, char **argv)
{
    kit::open_run(argc, argv,
                  {.banner = msg::banner, .opens_with_banner = true, .least_arguments = 2,
                   .help_console = &kit::std_err},
                  {kit::text::heading_function, msg::help_function, kit::text::heading_usage, msg::help_usage,
                   kit::text::heading_description, msg::help_description_1, msg::help_description_2,
                   msg::help_description_3});
    lanefork::split(lanefork::read_config(argc, argv));
}

// LANEKNIT: interleaves an even-byte file and an odd-byte file into one
// file, undoing LANEFORK byte for byte.
#include "join.hpp"
#include "messages.hpp"
#include "opening.hpp"
#include "sjis_text.hpp"
#include "process.hpp"

namespace msg = laneknit::msg;

int main(int argc, char **argv)
{
    kit::open_run(argc, argv,
                  {.banner = msg::banner, .opens_with_banner = true, .least_arguments = 3,
                   .help_console = &kit::std_err},
                  {kit::text::heading_function, msg::help_function, kit::text::heading_usage, msg::help_usage,
                   kit::text::heading_description, msg::help_description_1, msg::help_description_2});
    laneknit::join(laneknit::read_config(argc, argv));
}

// HUSHRM: deletes the ordinary files that its wildcard patterns match,
// writing nothing but its help text (or, for --version, its banner).
#include "arguments.hpp"
#include "delete_matches.hpp"
#include "messages.hpp"
#include "opening.hpp"
#include "streams.hpp"

namespace msg = hushrm::msg;

int main(int argc, char **argv)
{
    kit::open_run(argc, argv, {msg::banner, false, 2, &kit::std_out},
                  {msg::banner, kit::text::heading_function, msg::help_function, kit::text::heading_usage,
                   msg::help_usage, kit::text::heading_description, msg::help_description,
                   kit::text::heading_caution, msg::help_caution});
    for (int i = 1; i < argc; ++i)
        if (!kit::names_no_file(i))
            hushrm::delete_matches(argv[i]);
    kit::exit_process(0);
}

// What each tool writes when it runs without arguments, readably (see
// help_texts.hpp).  --help alone writes the same texts in the same order,
// all on standard output, then the tool's option lines.
#ifndef KIT_TEST_TOOL_HELP_HPP
#define KIT_TEST_TOOL_HELP_HPP

#include <ostream>
#include <string>
#include <vector>

#include "help_texts.hpp"
#include "texts_in_order.hpp"

namespace console_testing {

struct tool_help {
    const char *name;
    std::string exe;
    std::string banner;  // the banner line, LF included
    std::string out;     // standard output of a run without arguments
    std::string err;     // its standard error
    std::string options;  // the option lines that only --help adds
    // Every text in the order written: recflat, the one tool that writes
    // to both, writes its banner on standard error before the help.
    std::string in_order() const { return err + out; }
    // What --help writes, all on standard output.
    std::string help_flag_out() const { return in_order() + options; }
    texts without_arguments() const { return {on_error(err), on_output(out)}; }
    texts asked_for_help() const { return {on_output(help_flag_out())}; }
};

inline void PrintTo(const tool_help &t, std::ostream *os) { *os << t.name; }

inline const std::vector<tool_help> &every_tool()
{
    using namespace kit::testing;
    static const std::vector<tool_help> tools = {
        {"recflat", RECFLAT_PATH, recflat_banner, "\n" + recflat_help, recflat_banner, recflat_options},
        {"imgcast", IMGCAST_PATH, imgcast_banner, "", imgcast_banner + imgcast_help, imgcast_options},
        {"lanefork", LANEFORK_PATH, lanefork_banner, "", lanefork_banner + lanefork_help, lanefork_options},
        {"laneknit", LANEKNIT_PATH, laneknit_banner, "", laneknit_banner + laneknit_help, laneknit_options},
        {"hushrm", HUSHRM_PATH, hushrm_banner, hushrm_banner + hushrm_help, "", hushrm_options},
    };
    return tools;
}

}  // namespace console_testing

#endif

/*
 * Checks that lone_flag_of knows "--help" and "--version" only when spelled exactly and given as
 * the one argument. Every row becomes an argc and argv as main would get them, and asks_for_help
 * must agree with the flag found.
 */
#include "run/lone_flag.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the pointers, not the text, so the strings must outlive it; the rows use literals.
struct command_line {
    explicit command_line(const std::vector<const char *> &args) : argv{"TOOL"}
    {
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back(nullptr);
    }
    // The closing null is not counted: TOOL, "--help" and null make three entries and an argc of
    // 2.
    int argc() const { return static_cast<int>(argv.size()) - 1; }

    std::vector<const char *> argv;
};

TEST(lone_flag_of, knows_either_flag_only_as_the_one_argument)
{
    struct flag_case {
        std::vector<const char *> args;
        kit::lone_flag flag;
    };
    const flag_case cases[] = {
        {{"--help"}, kit::lone_flag::help},
        {{"--version"}, kit::lone_flag::version},
        {{}, kit::lone_flag::none},
        {{"--help", "x"}, kit::lone_flag::none},
        {{"x", "--version"}, kit::lone_flag::none},
        {{"--help", "--help"}, kit::lone_flag::none},
        {{"--HELP"}, kit::lone_flag::none},
        {{"-help"}, kit::lone_flag::none},
        {{"/help"}, kit::lone_flag::none},
        {{"--help="}, kit::lone_flag::none},
        {{"--vers"}, kit::lone_flag::none},
        {{""}, kit::lone_flag::none},
    };
    for (const flag_case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
        command_line line(c.args);
        EXPECT_EQ(kit::lone_flag_of(line.argc(), line.argv.data()), c.flag);
        EXPECT_EQ(kit::asks_for_help(line.argc(), line.argv.data()), c.flag == kit::lone_flag::help);
    }
}

}  // namespace

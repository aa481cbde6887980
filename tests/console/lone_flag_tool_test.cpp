// --help and --version as the one argument of each tool, and the other
// forms, in which "-" and "/" keep the meaning each tool gives them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "expect_text.hpp"
#include "host_only.hpp"
#include "run_tool.hpp"
#include "tool_help.hpp"

namespace {

using console_testing::every_tool;
using console_testing::tool_help;
using kit::testing::console;
using kit::testing::crlf;
using kit::testing::on_host;
using kit::testing::temp_dir;
using kit::testing::tool_result;

class help_flag : public ::testing::TestWithParam<tool_help> {};

// Every byte that a run without arguments writes, in the same order, all
// on standard output, then the option lines; the run without arguments
// keeps its streams and names no option.
TEST_P(help_flag, writes_what_no_argument_writes_on_standard_output)
{
    const tool_help &t = GetParam();
    temp_dir dir;
    tool_result bare = dir.run(t.exe, {});
    tool_result flag = dir.run(t.exe, {"--help"});
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(bare.out, console(t.out));
    EXPECT_EQ(bare.err, console(t.err));
    EXPECT_EQ(flag.status, 0);
    EXPECT_EQ(flag.out, console(t.help_flag_out()));
    EXPECT_EQ(flag.err, "");
    EXPECT_EQ(flag.out, bare.err + bare.out + console(t.options));
    EXPECT_TRUE(dir.names().empty());
}

INSTANTIATE_TEST_SUITE_P(tools, help_flag, ::testing::ValuesIn(every_tool()),
                         [](const auto &info) { return std::string(info.param.name); });

// What was asked for must arrive: onto a full disk the run fails as any
// other failed write does; a reader that has gone drops the texts, as it
// drops every text, and the status stays 0.
TEST_P(help_flag, fails_where_its_texts_cannot_be_written)
{
    const tool_help &t = GetParam();
    temp_dir dir;
    for (const char *flag : {"--help", "--version"}) {
        SCOPED_TRACE(flag);
        // Windows has no full disk to hand: its stand-in is a pipe whose
        // reader goes, which is the other half of this test.
        if (kit::testing::applies_here(kit::testing::on_host::posix)) {
            const tool_result full = dir.run(t.exe, {flag}, kit::testing::stdout_to(kit::testing::full_device()));
            EXPECT_EQ(full.status, 1);
            EXPECT_EQ(full.err, crlf("write error\n"));
        }
        kit::testing::run_options gone;
        gone.stdout_reader_gone = true;
        const tool_result dropped = dir.run(t.exe, {flag}, gone);
        EXPECT_EQ(dropped.status, 0);
        EXPECT_EQ(dropped.err, "");
    }
    EXPECT_TRUE(dir.names().empty());
}

struct flag_case {
    std::string name;
    std::string exe;
    std::vector<std::string> args;
    std::vector<std::string> files;  // in the directory before the run
    int status;
    std::string out;
    std::string err;
    std::vector<std::string> left;  // the directory afterwards, sorted
    on_host host = on_host::every;
};

void PrintTo(const flag_case &c, std::ostream *os) { *os << c.name; }

std::vector<flag_case> flag_cases()
{
    std::vector<flag_case> cases;
    // A file of the flag's name is there and stays untouched.
    for (const tool_help &t : every_tool()) {
        cases.push_back({std::string(t.name) + "_help", t.exe, {"--help"}, {"--help"}, 0,
                         console(t.help_flag_out()), "", {"--help"}});
        cases.push_back({std::string(t.name) + "_version", t.exe, {"--version"}, {"--version"}, 0,
                         crlf(t.banner), "", {"--version"}});
    }
    const std::string recflat = RECFLAT_PATH, imgcast = IMGCAST_PATH, lanefork = LANEFORK_PATH,
                      laneknit = LANEKNIT_PATH, hushrm = HUSHRM_PATH;
    const std::string bad_bias = "RECFLAT Version 1.4\r\n" + console("バイアスの指定がおかしい\n");
    const std::string bad_address = "IMGCAST Version 1.2\r\n" + console("ｱﾄﾞﾚｽの指定がおかしい\n");
    const std::string lanefork_banner = "LANEFORK Version 1.2\r\n";
    const std::string laneknit_banner = "LANEKNIT Version 1.2\r\n";
    // Anywhere but alone, --help and --version are long options that no
    // tool knows, also where they are the only long options: a run with
    // one is never the help text.
    const auto unknown = [](const std::string &arg) { return arg + console(" というｵﾌﾟｼｮﾝはない\n"); };
    std::vector<flag_case> others = {
        // The converters' options, and their file names.
        {"recflat_help_with_a_file", recflat, {"--help", "x"}, {}, 1, "", "RECFLAT Version 1.4\r\n" + unknown("--help"),
         {}},
        {"recflat_other_case", recflat, {"--Version"}, {}, 1, "", bad_bias, {}},
        {"recflat_slash_help", recflat, {"/help"}, {}, 1, "", bad_bias, {}},
        {"imgcast_version_with_a_file", imgcast, {"x", "--version"}, {}, 1, "",
         "IMGCAST Version 1.2\r\n" + unknown("--version"), {}},
        {"imgcast_one_dash", imgcast, {"-help"}, {}, 1, "", bad_address, {}},
        {"lanefork_help_with_a_file", lanefork, {"--help", "x"}, {}, 1, "", lanefork_banner + unknown("--help"), {}},
        {"lanefork_spelled_out", lanefork, {"--help=yes"}, {}, 1, "", lanefork_banner + unknown("--help=yes"), {}},
        {"laneknit_version_with_files", laneknit, {"--version", "x", "y"}, {}, 1, "",
         laneknit_banner + unknown("--version"), {}},
        // Delete patterns, whatever they look like, but for long options.
        {"hushrm_help_with_a_file", hushrm, {"--help", "x"}, {"--help", "--version", "x"}, 1, "", unknown("--help"),
         {"--help", "--version", "x"}},
        // "--HELP" is another name than "--help" where case counts, the
        // same where it does not.
        {"hushrm_other_case", hushrm, {"--HELP"}, {"--HELP", "--help"}, 0, "", "", {"--help"}, on_host::posix},
        {"hushrm_other_case_same_name", hushrm, {"--HELP"}, {"--help"}, 0, "", "", {}, on_host::windows},
        {"hushrm_version_twice", hushrm, {"--version", "--version"}, {"--version"}, 1, "", unknown("--version"),
         {"--version"}},
    };
    cases.insert(cases.end(), others.begin(), others.end());
    return cases;
}

class lone_flag_run : public ::testing::TestWithParam<flag_case> {};

TEST_P(lone_flag_run, writes_and_leaves_exactly_this)
{
    const flag_case &c = GetParam();
    KIT_ONLY_ON(c.host);
    temp_dir dir;
    for (const std::string &name : c.files)
        dir.write(name, "kept " + name);
    tool_result r = dir.run(c.exe, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.names(), c.left);
    for (const std::string &name : c.left)
        EXPECT_EQ(dir.read(name), "kept " + name);
}

INSTANTIATE_TEST_SUITE_P(forms, lone_flag_run, ::testing::ValuesIn(flag_cases()),
                         [](const auto &info) { return info.param.name; });

}  // namespace

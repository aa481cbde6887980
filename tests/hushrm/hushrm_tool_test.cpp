// hushrm as a user runs it without a pattern: its help, and nothing it
// writes reported.  What it deletes is in hushrm_deletes_test.cpp,
// one tree for each host.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_text.hpp"
#include "help_texts.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::console;
using kit::testing::temp_dir;
using kit::testing::tool_result;

const std::string exe = HUSHRM_PATH;
const std::string help = console(kit::testing::hushrm_banner + kit::testing::hushrm_help);

TEST(hushrm_help, without_arguments_on_standard_output)
{
    temp_dir dir;
    dir.write("ROM.BIN", "data");
    tool_result r = dir.run(exe, {});
    EXPECT_EQ(r.out, help);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"ROM.BIN"});
}

TEST(hushrm_help, a_full_disk_is_not_reported)
{
    tool_result r = kit::testing::run_tool(exe, {}, kit::testing::stdout_to(kit::testing::full_device()));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// A reader that has gone away must not change the status either.
TEST(hushrm_help, a_closed_pipe_is_not_reported)
{
    kit::testing::run_options opts;
    opts.stdout_reader_gone = true;
    tool_result r = kit::testing::run_tool(exe, {}, opts);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

}  // namespace

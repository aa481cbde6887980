// A lane's rename that fails (an I/O error on a network mount, a full
// directory): every lane stays as it was before the run, those renamed
// before it put back, then "write error", status 1.  The failure is a
// preloaded rename() (failing_read.cpp), with the host's swap of two names
// and without it, as on a file system that lacks it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_outputs.hpp"
#include "old_outputs.hpp"
#include "run_tool.hpp"

namespace {

using namespace kit::testing;

struct lanes_case {
    const char *name;
    std::vector<std::string> args;  // after the input
    std::vector<std::string> lanes;
    std::string failing;  // the lane whose rename fails
};

void PrintTo(const lanes_case &c, std::ostream *os) { *os << c.name; }

const std::vector<std::string> eight = {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"};

std::vector<std::string> with(std::vector<std::string> front, const std::vector<std::string> &back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

class failing_rename : public ::testing::TestWithParam<std::tuple<lanes_case, bool>> {};

TEST_P(failing_rename, leaves_every_lane_as_it_was)
{
    const auto &[c, swap] = GetParam();
    temp_dir dir;
    dir.write("IN.BIN", random_bytes(20000, 51));
    // Every other lane has a file from an earlier run; the others are new.
    std::vector<std::string> old, fresh;
    for (std::size_t i = 0; i < c.lanes.size(); ++i)
        (i % 2 == 0 ? old : fresh).push_back(c.lanes[i]);
    write_old_outputs(dir, old);
    run_options opts;
    opts.env = {"LD_PRELOAD=" + std::string(FAILING_READ_PRELOAD), "KIT_FAIL_RENAME_TO=" + c.failing};
    if (!swap)
        opts.env.push_back("KIT_NO_RENAME_EXCHANGE=1");
    const tool_result r = dir.run(LANEFORK_PATH, with({"IN.BIN"}, c.args), opts);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "LANEFORK Version 1.2\r\n" + write_error);
    expect_old_outputs(dir, old);
    for (const std::string &name : fresh)
        EXPECT_FALSE(dir.exists(name)) << name;
}

// Where the file system has no swap, the old lanes set aside are gone once
// the new ones have their names.
TEST(renames_without_the_swap, replace_every_lane)
{
    temp_dir dir;
    const std::string image = random_bytes(20001, 52);
    dir.write("IN.BIN", image);
    write_old_outputs(dir, {"A.EVN"});
    run_options opts;
    opts.env = {"LD_PRELOAD=" + std::string(FAILING_READ_PRELOAD), "KIT_NO_RENAME_EXCHANGE=1"};
    const tool_result r = dir.run(LANEFORK_PATH, {"IN.BIN", "A.EVN", "A.ODD"}, opts);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "LANEFORK Version 1.2\r\n" + lanefork_summary(10001, 10000));
    EXPECT_TRUE(dir.read("A.EVN") == lane(image, 0));
    EXPECT_TRUE(dir.read("A.ODD") == lane(image, 1));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.EVN", "A.ODD", "IN.BIN"}));
}

INSTANTIATE_TEST_SUITE_P(
    lanes, failing_rename,
    ::testing::Combine(::testing::Values(lanes_case{"second_of_two", {"A.EVN", "A.ODD"}, {"A.EVN", "A.ODD"}, "A.ODD"},
                                         lanes_case{"fifth_of_eight", with({"--lanes=8"}, eight), eight, "L4"},
                                         lanes_case{"sixth_of_eight", with({"--lanes=8"}, eight), eight, "L5"}),
                       ::testing::Bool()),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_swapped" : "_set_aside");
    });

}  // namespace

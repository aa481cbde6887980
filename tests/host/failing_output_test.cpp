// An output that fails part-way: the progress displays on standard error
// stop at the last one due before the bytes that could not be written.
// The stream buffers 64 KiB, so the full device (kit::testing::full_device)
// fails at the first write-out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.hpp"

namespace {

using kit::testing::temp_dir;
using kit::testing::tool_result;

// The displays "\r\t\r%04lX" from 0 to last in steps of 0x100.
std::string displays_through(unsigned last)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned v = 0; v <= last; v += 0x100) {
        std::string number;
        for (unsigned x = v; x != 0 || number.size() < 4; x >>= 4)
            number.insert(number.begin(), digits[x & 0xF]);
        s += "\r\t\r" + number;
    }
    return s;
}

struct failing_case {
    const char *name;
    std::string exe;
    std::vector<std::string> args;
    std::string banner;
    unsigned last_display;
};

void PrintTo(const failing_case &c, std::ostream *os)
{
    *os << c.name;
}

class failing_output : public ::testing::TestWithParam<failing_case> {};

TEST_P(failing_output, shows_no_display_past_the_failing_write)
{
    const failing_case &c = GetParam();
    temp_dir dir;
    dir.write("I.BIN", std::string(131585, '\0'));  // 0x10000 pairs and one more byte
    dir.write("I.EVN", std::string(0x10100, '\0'));
    dir.write("I.ODD", std::string(0x10100, '\0'));
    const tool_result r = dir.run(c.exe, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.banner + displays_through(c.last_display) + "write error\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    tools, failing_output,
    ::testing::Values(
        // The even lane's buffer is full after pass 0xFFFF; pass 0x10000
        // shows its display, then its byte meets the full buffer.
        failing_case{"lanefork_even_lane", LANEFORK_PATH, {"I.BIN", kit::testing::full_device(), "O"},
                     "LANEFORK Version 1.2\r\n", 0x10000},
        // Two bytes a pass: the buffer is full after pass 0x7FFF.
        failing_case{"laneknit", LANEKNIT_PATH, {"I.EVN", "I.ODD", kit::testing::full_device()}, "LANEKNIT Version 1.2\r\n",
                     0x8000},
        // 45 bytes a record line with its CR LF: record 1456, the first of
        // the 92nd chunk of 16 (input 0x5B00), is the first that does not fit.
        failing_case{"imgcast", IMGCAST_PATH, {"I.BIN", kit::testing::full_device()}, "IMGCAST Version 1.2\r\n", 0x5B00}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// An output that fails part-way: "write error", status 1.  Standard error
// redirected holds no display; on a terminal the last display drawn before
// the message is the last one due before the bytes that could not be
// written.  The stream buffers 64 KiB, so the full device
// (kit::testing::full_device) fails at the first write-out.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "expect_text.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::run_options;
using kit::testing::temp_dir;
using kit::testing::tool_result;
using kit::testing::write_error;

struct failing_case {
    const char *name;
    std::string exe;
    std::vector<std::string> args;
    std::string banner;  // without its line end
    unsigned last_display;
};

void PrintTo(const failing_case &c, std::ostream *os)
{
    *os << c.name;
}

enum class errors_on { pipe, terminal };

class failing_output : public ::testing::TestWithParam<std::tuple<failing_case, errors_on>> {};

TEST_P(failing_output, shows_no_display_past_the_failing_write)
{
    const auto &[c, where] = GetParam();
    temp_dir dir;
    dir.write("I.BIN", std::string(131585, '\0'));  // 0x10000 pairs and one more byte
    dir.write("I.EVN", std::string(0x10100, '\0'));
    dir.write("I.ODD", std::string(0x10100, '\0'));
    run_options opts;
    if (where == errors_on::terminal)
        opts.on_terminal = {2};
    const tool_result r = dir.run(c.exe, c.args, opts);
    EXPECT_EQ(r.status, 1);
    if (where == errors_on::pipe) {
        EXPECT_EQ(r.err, c.banner + "\r\n" + write_error);
        return;
    }
    EXPECT_EQ(r.err, "");
    // Every display of the run: 0, 0x100, ... up to the last.
    const std::vector<std::uint64_t> values = kit::testing::steps(0, 0x100, c.last_display);
#ifdef _WIN32
    // The console's screen: the last display, the message after it on its
    // line.
    EXPECT_EQ(r.shown, c.banner + "\n" + kit::testing::hex_text(static_cast<std::uint32_t>(values.back()), 4) +
                           "write error\n");
#else
    EXPECT_TRUE(kit::testing::counter_drawn(r.shown, c.banner + "\r\n", values, write_error));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    tools, failing_output,
    ::testing::Combine(
        ::testing::Values(
            // The even lane's buffer is full after pass 0xFFFF; pass 0x10000
            // shows its display, then its byte meets the full buffer.
            failing_case{"lanefork_even_lane", LANEFORK_PATH, {"I.BIN", kit::testing::full_device(), "O"},
                         "LANEFORK Version 1.2", 0x10000},
            // Two bytes a pass: the buffer is full after pass 0x7FFF.
            failing_case{"laneknit", LANEKNIT_PATH, {"I.EVN", "I.ODD", kit::testing::full_device()},
                         "LANEKNIT Version 1.2", 0x8000},
            // 45 bytes a record line with its CR LF: record 1456, the first of
            // the 92nd chunk of 16 (input 0x5B00), is the first that does not fit.
            failing_case{"imgcast", IMGCAST_PATH, {"I.BIN", kit::testing::full_device()}, "IMGCAST Version 1.2",
                         0x5B00}),
        ::testing::Values(errors_on::pipe, errors_on::terminal)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == errors_on::terminal ? "_errors_on_terminal" : "");
    });

}  // namespace

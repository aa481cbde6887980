// A read error on each input of each converter: "read error", status 1, no
// summary, and every output file as it was before the run.  Standard error
// redirected holds no display; on a terminal the last display before "read
// error" is that of the last value shown.  /proc/self/mem fails at its
// first read; a preloaded read()
// (failing_read.cpp) fails a named file after a chosen number of bytes, to
// reach the positions inside the data: in each of recflat's two passes, in
// the middle of a record line, of a 256-byte chunk, of a lane, across the
// 64 KiB fills.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_outputs.hpp"
#include "old_outputs.hpp"
#include "run_tool.hpp"

namespace {

using namespace kit::testing;

struct file {
    std::string name;
    std::string bytes;
};

struct expected_run {
    std::string out;
    std::string banner;
    std::vector<std::uint64_t> shown;  // the progress values shown before the error
    std::vector<std::string> outputs;  // files of an earlier run that must stay as they were
};

enum class errors_on { pipe, terminal };

run_options options_for(errors_on where)
{
    run_options opts;
    if (where == errors_on::terminal) {
        opts.on_terminal = {2};
        opts.env = {"LC_ALL=C"};  // Shift-JIS there too
    }
    return opts;
}

const char *name_of(errors_on where)
{
    return where == errors_on::terminal ? "_errors_on_terminal" : "";
}

// Runs with a file of each output's name from an earlier run.
void expect_run(const temp_dir &dir, const std::string &exe, const std::vector<std::string> &args,
                const run_options &opts, const expected_run &want)
{
    write_old_outputs(dir, want.outputs);
    const tool_result r = dir.run(exe, args, opts);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, want.out);
    if (!opts.on_terminal.empty()) {
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(counter_drawn(r.shown, want.banner, want.shown, read_error));
    } else {
        EXPECT_EQ(r.err, want.banner + read_error);
    }
    expect_old_outputs(dir, want.outputs);
}

// ---- /proc/self/mem: readable, but every read fails ----

struct mem_case {
    const char *name;
    std::string exe;
    std::vector<std::string> args;
    expected_run want;
};

void PrintTo(const mem_case &c, std::ostream *os) { *os << c.name; }

class unreadable_input : public ::testing::TestWithParam<std::tuple<mem_case, errors_on>> {};

TEST_P(unreadable_input, is_a_read_error)
{
    const auto &[c, where] = GetParam();
    temp_dir dir;
    dir.write("IN.EVN", random_bytes(1000, 1));
    dir.write("IN.ODD", random_bytes(1000, 2));
    expect_run(dir, c.exe, c.args, options_for(where), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    every_input, unreadable_input,
    ::testing::Combine(
        ::testing::Values(
            // Format detection reads first: nothing is said, nothing created.
            mem_case{"recflat", RECFLAT_PATH, {"/proc/self/mem", "OUT.BIN"},
                     {"", "RECFLAT Version 1.4\r\n", {}, {"OUT.BIN"}}},
            mem_case{"imgcast", IMGCAST_PATH, {"/proc/self/mem", "OUT.HEX"},
                     {"", "IMGCAST Version 1.2\r\n", {}, {"OUT.HEX"}}},
            mem_case{"imgcast_stdout", IMGCAST_PATH, {"/proc/self/mem"}, {"", "IMGCAST Version 1.2\r\n", {}, {}}},
            // Pass 0 shows its display before it reads.
            mem_case{"lanefork", LANEFORK_PATH, {"/proc/self/mem", "E", "O"},
                     {"", "LANEFORK Version 1.2\r\n", {0}, {"E", "O"}}},
            mem_case{"laneknit_even", LANEKNIT_PATH, {"/proc/self/mem", "IN.ODD", "OUT"},
                     {"", "LANEKNIT Version 1.2\r\n", {0}, {"OUT"}}},
            mem_case{"laneknit_odd", LANEKNIT_PATH, {"IN.EVN", "/proc/self/mem", "OUT"},
                     {"", "LANEKNIT Version 1.2\r\n", {0}, {"OUT"}}}),
        ::testing::Values(errors_on::pipe, errors_on::terminal)),
    [](const auto &info) { return std::string(std::get<0>(info.param).name) + name_of(std::get<1>(info.param)); });

// ---- a read() that fails after a number of bytes ----

// Each converter's inputs, and what a run whose named input fails after
// `after` bytes (counted over every read of it) must leave.  Up to `reads`
// bytes the error falls inside the data; at `reads` it is the read that
// would have found the end.
struct converter {
    const char *name;
    std::string exe;
    std::vector<file> inputs;
    std::vector<std::string> args;
    std::string failing;  // the input that fails
    std::uint64_t reads;
    std::function<expected_run(std::uint64_t after)> expect;
};

// recflat reads its first fill (64 KiB or the whole file) to detect the
// format, reads it again in pass 1 up to the first data record, then reads
// the whole file in pass 2.  A line cut by the error is never decoded.
const std::string recflat_image = random_bytes(2000 * 16, 21);
const std::string recflat_input = s2_file(recflat_image);
constexpr std::uint64_t recflat_fill = 65536;  // the input is larger
constexpr std::uint64_t s2_line = 45;

expected_run recflat_after(std::uint64_t after)
{
    const std::string banner = "RECFLAT Version 1.4\r\n";
    if (after < s2_line)  // the first line is not whole: detection fails
        return {"", banner, {}, {"OUT.BIN"}};
    if (after < 2 * recflat_fill)  // pass 1 fails, or pass 2 at its first read
        return {says_srec, banner, {}, {"OUT.BIN"}};
    const std::uint64_t lines = (after - 2 * recflat_fill) / s2_line;
    return {says_srec, banner, steps(0x1000, 0x1000, 16 * lines), {"OUT.BIN"}};
}

// imgcast formats 256 bytes at a time after their display; a chunk cut by
// the error is not written, nor is the end record.
const std::string imgcast_input = random_bytes(300 * 256 + 77, 22);

expected_run imgcast_after(std::uint64_t after, bool to_stdout)
{
    const std::uint64_t chunks = after / 256;
    const std::string banner = "IMGCAST Version 1.2\r\n";
    const std::vector<std::uint64_t> shown = chunks > 0 ? steps(0, 0x100, 0x100 * (chunks - 1))
                                                        : std::vector<std::uint64_t>{};
    // Standard output keeps what was written to it.
    if (to_stdout)
        return {ihex_text(imgcast_input.substr(0, 256 * chunks), false), banner, shown, {}};
    return {"", banner, shown, {"OUT.HEX"}};
}

// lanefork shows pass p (every 256th) before it reads byte 2p.
const std::string lanefork_input = random_bytes(150001, 23);

expected_run lanefork_after(std::uint64_t after)
{
    return {"", "LANEFORK Version 1.2\r\n", steps(0, 0x100, after / 2), {"IN.EVN", "IN.ODD"}};
}

// laneknit shows pass p before it reads byte p of each lane.
const std::string laneknit_even = random_bytes(90000, 24);
const std::string laneknit_odd = random_bytes(90000, 25);

expected_run laneknit_after(std::uint64_t after)
{
    return {"", "LANEKNIT Version 1.2\r\n", steps(0, 0x100, after), {"OUT.BIN"}};
}

const std::vector<converter> &converters()
{
    static const std::vector<converter> all = {
        {"recflat", RECFLAT_PATH, {{"IN.MOT", recflat_input}}, {"IN.MOT", "OUT.BIN"}, "IN.MOT",
         2 * recflat_fill + recflat_input.size(), recflat_after},
        {"imgcast", IMGCAST_PATH, {{"IN.BIN", imgcast_input}}, {"IN.BIN", "OUT.HEX"}, "IN.BIN", imgcast_input.size(),
         [](std::uint64_t after) { return imgcast_after(after, false); }},
        {"imgcast_stdout", IMGCAST_PATH, {{"IN.BIN", imgcast_input}}, {"IN.BIN"}, "IN.BIN", imgcast_input.size(),
         [](std::uint64_t after) { return imgcast_after(after, true); }},
        {"lanefork", LANEFORK_PATH, {{"IN.BIN", lanefork_input}}, {"IN.BIN"}, "IN.BIN", lanefork_input.size(),
         lanefork_after},
        {"laneknit_even", LANEKNIT_PATH, {{"IN.EVN", laneknit_even}, {"IN.ODD", laneknit_odd}},
         {"IN.EVN", "IN.ODD", "OUT.BIN"}, "IN.EVN", laneknit_even.size(), laneknit_after},
        {"laneknit_odd", LANEKNIT_PATH, {{"IN.EVN", laneknit_even}, {"IN.ODD", laneknit_odd}},
         {"IN.EVN", "IN.ODD", "OUT.BIN"}, "IN.ODD", laneknit_odd.size(), laneknit_after},
    };
    return all;
}

// Where the error falls: the first bytes, a record line (45 bytes for
// recflat), a 256-byte chunk, the 64 KiB fills, recflat's second pass (past
// two fills, its detection's and its first pass's), and each input's end.
const std::uint64_t positions[] = {
    0, 1, 44, 45, 300, 512, 65535, 65536, 65537, 76877, 2 * 65536, 2 * 65536 + 100, 3 * 65536 + 20,
};

// Every converter with every position inside what it reads, its standard
// error redirected and on a terminal.
std::vector<std::tuple<std::size_t, std::uint64_t, errors_on>> runs()
{
    std::vector<std::tuple<std::size_t, std::uint64_t, errors_on>> v;
    for (errors_on where : {errors_on::pipe, errors_on::terminal})
        for (std::size_t i = 0; i < converters().size(); ++i) {
            for (std::uint64_t at : positions)
                if (at <= converters()[i].reads)
                    v.emplace_back(i, at, where);
            if (std::find(std::begin(positions), std::end(positions), converters()[i].reads) == std::end(positions))
                v.emplace_back(i, converters()[i].reads, where);
        }
    return v;
}

class failing_read : public ::testing::TestWithParam<std::tuple<std::size_t, std::uint64_t, errors_on>> {};

TEST_P(failing_read, leaves_what_the_bytes_before_it_made)
{
    const converter &c = converters()[std::get<0>(GetParam())];
    const std::uint64_t after = std::get<1>(GetParam());
    temp_dir dir;
    for (const file &in : c.inputs)
        dir.write(in.name, in.bytes);
    run_options opts = options_for(std::get<2>(GetParam()));
    opts.env.insert(opts.env.end(), {"LD_PRELOAD=" + std::string(FAILING_READ_PRELOAD),
                                     "KIT_FAIL_READ_FILE=" + (dir / c.failing),
                                     "KIT_FAIL_READ_AFTER=" + std::to_string(after)});
    expect_run(dir, c.exe, c.args, opts, c.expect(after));
}

INSTANTIATE_TEST_SUITE_P(converters, failing_read, ::testing::ValuesIn(runs()), [](const auto &info) {
    return std::string(converters()[std::get<0>(info.param)].name) + "_after_" +
           std::to_string(std::get<1>(info.param)) + name_of(std::get<2>(info.param));
});

}  // namespace

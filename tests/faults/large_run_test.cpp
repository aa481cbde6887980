// Runs of many fills (inputs past 2 MiB, outputs past 4 MiB): the same
// outputs, messages and statuses as a small run.  A write that fails late
// in the run (a file-size limit) and a read that fails late in it (a
// preloaded read(), failing_read.cpp) end the run with the message of the
// small runs, every output left as it was before.
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_outputs.hpp"
#include "old_outputs.hpp"
#include "run_tool.hpp"

namespace {

using namespace kit::testing;

std::string lane(const std::string &whole, std::size_t which)
{
    std::string l;
    for (std::size_t i = which; i < whole.size(); i += 2)
        l += whole[i];
    return l;
}

struct named_bytes {
    std::string name;
    std::string bytes;
};

struct large_case {
    const char *name;
    std::string exe;
    std::vector<named_bytes> inputs;
    std::vector<std::string> args;
    std::uint64_t file_size_limit = 0;  // 0: none
    std::string failing_input;          // read() fails there after fail_after bytes
    std::uint64_t fail_after = 0;
    int status = 0;
    std::string out;
    std::string err;
    std::vector<named_bytes> outputs;  // on status 0; else every output stays as it was
};

// The cases' names, known without their bytes: the tests are listed and
// registered in every process of this suite, one a test, and 18 MiB of
// images built there would cost each of them seconds under the sanitizers.
const char *const case_names[] = {"recflat",  "recflat_write_fails_late", "recflat_read_fails_late",
                                  "imgcast_write_fails_late", "lanefork", "lanefork_write_fails_late",
                                  "laneknit", "laneknit_read_fails_late"};

const std::vector<large_case> &cases();

class large_run : public ::testing::TestWithParam<std::size_t> {};

TEST_P(large_run, ends_as_a_small_run_does)
{
    const large_case &c = cases().at(GetParam());
    ASSERT_STREQ(c.name, case_names[GetParam()]);
    temp_dir dir;
    for (const named_bytes &in : c.inputs)
        dir.write(in.name, in.bytes);
    std::vector<std::string> old_outputs;
    for (const named_bytes &out : c.outputs)
        old_outputs.push_back(out.name);
    write_old_outputs(dir, old_outputs);
    run_options opts;
    if (c.file_size_limit > 0)
        opts.file_size_limit = c.file_size_limit;
    if (!c.failing_input.empty())
        opts.env = {"LD_PRELOAD=" + std::string(FAILING_READ_PRELOAD), "KIT_FAIL_READ_FILE=" + (dir / c.failing_input),
                    "KIT_FAIL_READ_AFTER=" + std::to_string(c.fail_after)};
    const tool_result r = dir.run(c.exe, c.args, opts);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    if (c.status != 0) {
        expect_old_outputs(dir, old_outputs);
        return;
    }
    for (const named_bytes &out : c.outputs) {
        SCOPED_TRACE(out.name);
        EXPECT_TRUE(dir.read(out.name) == out.bytes) << "not the bytes of the output";
    }
    expect_no_temporary_files(dir);
}

const std::string recflat_banner = "RECFLAT Version 1.4\r\n";
const std::string imgcast_banner = "IMGCAST Version 1.2\r\n";
const std::string lanefork_banner = "LANEFORK Version 1.2\r\n";
const std::string laneknit_banner = "LANEKNIT Version 1.2\r\n";

std::vector<large_case> make_cases()
{
    const std::string image = random_bytes(6 << 20, 41);
    const std::string lanes_image = random_bytes(12 << 20, 42);
    const std::string srec = s2_file(image);
    const std::string even = lane(lanes_image, 0);
    const std::string odd = lane(lanes_image, 1);
    const std::vector<named_bytes> lanes = {{"IN.EVN", even}, {"IN.ODD", odd}};
    const std::vector<named_bytes> knit_output = {{"OUT.BIN", lanes_image}};
    return {
        {"recflat", RECFLAT_PATH, {{"IN.MOT", srec}}, {"IN.MOT", "OUT.BIN"}, 0, "", 0, 0, says_srec,
         recflat_banner + recflat_summary(image.size()), {{"OUT.BIN", image}}},
        {"recflat_write_fails_late", RECFLAT_PATH, {{"IN.MOT", srec}}, {"IN.MOT", "OUT.BIN"}, 5 << 20, "", 0, 1,
         says_srec, recflat_banner + write_error, {{"OUT.BIN", image}}},
        {"recflat_read_fails_late", RECFLAT_PATH, {{"IN.MOT", srec}}, {"IN.MOT", "OUT.BIN"}, 0, "IN.MOT",
         2 * 65536 + srec.size() / 2, 1, says_srec, recflat_banner + read_error, {{"OUT.BIN", image}}},
        {"imgcast_write_fails_late", IMGCAST_PATH, {{"IN.BIN", image}}, {"IN.BIN", "OUT.HEX"}, 9 << 20, "", 0, 1, "",
         imgcast_banner + write_error, {{"OUT.HEX", ""}}},
        {"lanefork", LANEFORK_PATH, {{"IN.BIN", lanes_image}}, {"IN.BIN"}, 0, "", 0, 0, "",
         lanefork_banner + lanefork_summary(even.size(), odd.size()), lanes},
        {"lanefork_write_fails_late", LANEFORK_PATH, {{"IN.BIN", lanes_image}}, {"IN.BIN"}, 5 << 20, "", 0, 1,
         "", lanefork_banner + write_error, lanes},
        {"laneknit", LANEKNIT_PATH, lanes, {"IN.EVN", "IN.ODD", "OUT.BIN"}, 0, "", 0, 0, "",
         laneknit_banner + laneknit_summary(odd.size()), knit_output},
        {"laneknit_read_fails_late", LANEKNIT_PATH, lanes, {"IN.EVN", "IN.ODD", "OUT.BIN"}, 0, "IN.ODD", 5 << 20, 1,
         "", laneknit_banner + read_error, knit_output},
    };
}

const std::vector<large_case> &cases()
{
    static const std::vector<large_case> all = make_cases();
    return all;
}

INSTANTIATE_TEST_SUITE_P(runs, large_run, ::testing::Range<std::size_t>(0, std::size(case_names)),
                         [](const auto &info) { return std::string(case_names[info.param]); });

}  // namespace

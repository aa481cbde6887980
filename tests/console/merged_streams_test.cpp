// Standard output and standard error into one file or one pipe ("2>&1"):
// every text in the order the tool writes it, as one terminal shows them,
// without the progress counter, which only a terminal gets; IMGCAST's
// records on standard output among them in their place.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "expect_text.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"
#include "texts_in_order.hpp"
#include "tool_help.hpp"

namespace {

using console_testing::every_tool;
using console_testing::on_counter;
using console_testing::on_error;
using console_testing::on_output;
using console_testing::texts;
using console_testing::tool_help;
using kit::testing::console;
using kit::testing::run_options;
using kit::testing::temp_dir;
using kit::testing::tool_result;

struct run_case {
    std::string name;
    std::string exe;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;  // in the directory before the run
    int status;
    texts written;
};

void PrintTo(const run_case &c, std::ostream *os) { *os << c.name; }

// An image that grows past 0x1000 and 0x2000 bytes with the bias FFF.
const std::string two_records = "S1040000AA51\nS1041000BB30\nS9030000FC\n";

// Records of more than one stream buffer (64 KiB), below address 0x10000.
const std::string image = kit::testing::random_bytes(0xF000, 51);

std::vector<run_case> run_cases()
{
    std::vector<run_case> runs;
    for (const tool_help &t : every_tool()) {
        runs.push_back({std::string(t.name) + "_without_arguments", t.exe, {}, {}, 0, t.without_arguments()});
        runs.push_back({std::string(t.name) + "_help", t.exe, {"--help"}, {}, 0, t.asked_for_help()});
    }
    const std::string recflat = RECFLAT_PATH, imgcast = IMGCAST_PATH, lanefork = LANEFORK_PATH,
                      laneknit = LANEKNIT_PATH, hushrm = HUSHRM_PATH;
    const std::string says_srec = " モトローラＳフォーマットファイルのようです．\n";
    const std::string opens_not = "NOPE.BIN がｵｰﾌﾟﾝできない\n";
    const std::vector<run_case> others = {
        {"recflat_converts", recflat, {"IN.MOT", "/FFF"}, {{"IN.MOT", two_records}}, 0,
         {on_error("RECFLAT Version 1.4\n"), on_output(says_srec), on_counter("\r\t\r1000\r\t\r2000"),
          on_error("\rﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : 8192 (0x2000)\n")}},
        {"recflat_bad_record", recflat, {"IN.MOT"}, {{"IN.MOT", "S1040000AA51\nS1040001AA00\n"}}, 1,
         {on_error("RECFLAT Version 1.4\n"), on_output(says_srec),
          on_error("checksum error = \"S1040001AA00\n\"\n")}},
        {"recflat_cannot_open", recflat, {"NOPE.MOT"}, {}, 1,
         {on_error("RECFLAT Version 1.4\nNOPE.MOT のファイルが開けない\n")}},
        {"imgcast_records_on_standard_output", imgcast, {"IN.BIN"}, {{"IN.BIN", image}}, 0,
         {on_error("IMGCAST Version 1.2\n"), on_counter("\r\t\r0000"), on_output(kit::testing::imgcast_lines(image, 0) + kit::testing::ihex_end_line),
          on_error("\r入力ﾌｧｲﾙｻｲｽﾞ : 61440 (0xF000)\n\r出力ｱﾄﾞﾚｽ    : 0000~F000\n")}},
        {"imgcast_to_a_file", imgcast, {"IN.BIN", "OUT.HEX", "/100"}, {{"IN.BIN", std::string(32, 'x')}}, 0,
         {on_error("IMGCAST Version 1.2\n"), on_counter("\r\t\r0000"),
          on_error("\r入力ﾌｧｲﾙｻｲｽﾞ : 32 (0x0020)\n\r出力ｱﾄﾞﾚｽ    : 0100~0120\n")}},
        {"imgcast_cannot_open", imgcast, {"NOPE.BIN"}, {}, 1, {on_error("IMGCAST Version 1.2\n" + opens_not)}},
        {"lanefork_splits", lanefork, {"IN.BIN"}, {{"IN.BIN", "abcde"}}, 0,
         {on_error("LANEFORK Version 1.2\n"), on_counter("\r\t\r0000"),
          on_error("\r偶数ﾌｧｲﾙｻｲｽﾞ : 3 (0x0003)\n\r奇数ﾌｧｲﾙｻｲｽﾞ : 2 (0x0002)\n")}},
        {"lanefork_cannot_open", lanefork, {"NOPE.BIN"}, {}, 1, {on_error("LANEFORK Version 1.2\n" + opens_not)}},
        {"laneknit_joins", laneknit, {"IN.EVN", "IN.ODD"}, {{"IN.EVN", "ac"}, {"IN.ODD", "bd"}}, 0,
         {on_error("LANEKNIT Version 1.2\n"), on_counter("\r\t\r0000"), on_error("\r出力ﾌｧｲﾙｻｲｽﾞ : 2 (0x2)\n")}},
        {"laneknit_cannot_open", laneknit, {"NOPE.BIN", "IN.ODD"}, {{"IN.ODD", "x"}}, 1,
         {on_error("LANEKNIT Version 1.2\n" + opens_not)}},
        {"hushrm_deletes_in_silence", hushrm, {"*.TMP"}, {{"GONE.TMP", "x"}}, 0, {}},
    };
    runs.insert(runs.end(), others.begin(), others.end());
    return runs;
}

enum class both_into { file, pipe };

// On Windows the two streams may be one handle given twice, or two handles
// on one object, as the command prompt's 2>&1 makes them; on POSIX a copy
// of the descriptor is all there is.
enum class handles { one, two };

#ifdef _WIN32
const handles handle_forms[] = {handles::one, handles::two};
#else
const handles handle_forms[] = {handles::one};
#endif

class merged_streams : public ::testing::TestWithParam<std::tuple<run_case, both_into, handles>> {};

TEST_P(merged_streams, hold_every_text_in_the_order_written)
{
    const auto &[c, into, form] = GetParam();
    temp_dir dir;
    for (const auto &[name, bytes] : c.files)
        dir.write(name, bytes);
    run_options opts;
    opts.stderr_to_stdout = true;
    opts.stderr_handle_of_its_own = form == handles::two;
    if (into == both_into::file)
        opts.stdout_file = dir / "LOG";
    const tool_result r = dir.run(c.exe, c.args, opts);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
    const std::string both = into == both_into::file ? dir.read("LOG") : r.out;
    EXPECT_EQ(both, console(console_testing::both_streams(c.written, false)));
}

INSTANTIATE_TEST_SUITE_P(runs, merged_streams,
                         ::testing::Combine(::testing::ValuesIn(run_cases()),
                                            ::testing::Values(both_into::file, both_into::pipe),
                                            ::testing::ValuesIn(handle_forms)),
                         [](const auto &info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) == both_into::file ? "_into_a_file" : "_into_a_pipe") +
                                    (std::get<2>(info.param) == handles::two ? "_two_handles" : "");
                         });

}  // namespace

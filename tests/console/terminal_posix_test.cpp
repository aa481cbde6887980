// Each tool's texts as a user sees them: on a pseudo-terminal under a UTF-8
// locale in UTF-8 (a locale that is not installed by the codeset in its
// name), under any other locale or with ROMKIT_CHARSET=SJIS in Shift-JIS,
// and redirected as exact Shift-JIS unless ROMKIT_CHARSET=UTF-8 asks for
// UTF-8.  The bytes a user typed (a file name) are shown as typed in every
// form.  The progress counter is drawn on a terminal only, there
// throttled, its last value drawn before the summary.
// console_windows_test.cpp is the Windows counterpart.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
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
using kit::testing::crlf;
using kit::testing::steps;
using kit::testing::run_options;
using kit::testing::temp_dir;
using kit::testing::tool_result;

// Bytes from the user, which no form may pass through the kit's table: a
// name as typed (a UTF-8 directory, then a Shift-JIS 表, whose second byte
// is "\"), and a record line as read, quoted in a message.
const std::string typed_name = "試験/\x95\x5C.MOT";
const std::string bad_line = "S1040001\x95\x5C試験";

// What one run writes, readably (UTF-8, LF); {name} and {line} stand for
// the user's bytes above.
struct run_case {
    std::string name;
    std::string exe;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;  // in the directory before the run
    int status;
    texts written;
};

std::string with_user_bytes(std::string text)
{
    const std::pair<std::string, std::string> marks[] = {{"{name}", typed_name}, {"{line}", bad_line}};
    for (const auto &[mark, bytes] : marks)
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), bytes);
    return text;
}

// The bytes of a readable text with the kit's texts in UTF-8 or Shift-JIS.
std::string bytes_of(const std::string &readable, bool utf8)
{
    return with_user_bytes(utf8 ? crlf(readable) : console(readable));
}

std::vector<run_case> help_runs()
{
    std::vector<run_case> runs;
    for (const tool_help &t : every_tool()) {
        runs.push_back({std::string(t.name) + "_without_arguments", t.exe, {}, {}, 0, t.without_arguments()});
        runs.push_back({std::string(t.name) + "_help", t.exe, {"--help"}, {}, 0, t.asked_for_help()});
    }
    return runs;
}

// An S-record image that grows past 0x1000 and 0x2000 bytes with the bias
// FFF, so that the counter is drawn twice: 0x0FFF bytes FF, AA, 0x0FFF
// bytes FF, BB.
const std::string two_records = "S1040000AA51\nS1041000BB30\nS9030000FC\n";

std::vector<run_case> message_runs()
{
    const std::string recflat = RECFLAT_PATH, imgcast = IMGCAST_PATH, lanefork = LANEFORK_PATH,
                      laneknit = LANEKNIT_PATH, hushrm = HUSHRM_PATH;
    const std::string opens_not = "{name} がｵｰﾌﾟﾝできない\n";
    const std::string says_srec = " モトローラＳフォーマットファイルのようです．\n";
    return {
        {"recflat_cannot_open", recflat, {typed_name}, {}, 1,
         {on_error("RECFLAT Version 1.4\n{name} のファイルが開けない\n")}},
        // Two displays: the first drawn at once, the last before the
        // summary.
        {"recflat_converts", recflat, {"試験.MOT", "/FFF"}, {{"試験.MOT", two_records}}, 0,
         {on_error("RECFLAT Version 1.4\n"), on_output(says_srec), on_counter("\r\t\r1000\r\t\r2000"),
          on_error("\rﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : 8192 (0x2000)\n")}},
        // The line keeps its LF, which the console turns into CR LF.
        {"recflat_quotes_a_bad_record", recflat, {"試験.MOT"},
         {{"試験.MOT", "S1040000AA51\n" + bad_line + "\n"}}, 1,
         {on_error("RECFLAT Version 1.4\n"), on_output(says_srec), on_error("checksum error = \"{line}\n\"\n")}},
        {"imgcast_cannot_open", imgcast, {typed_name}, {}, 1, {on_error("IMGCAST Version 1.2\n" + opens_not)}},
        // "~" is the ASCII tilde in both forms.
        {"imgcast_converts", imgcast, {"試験.BIN", "試験.HEX", "/100"},
         {{"試験.BIN", std::string(32, 'x')}}, 0,
         {on_error("IMGCAST Version 1.2\n"), on_counter("\r\t\r0000"),
          on_error("\r入力ﾌｧｲﾙｻｲｽﾞ : 32 (0x0020)\n\r出力ｱﾄﾞﾚｽ    : 0100~0120\n")}},
        {"lanefork_cannot_open", lanefork, {typed_name}, {}, 1, {on_error("LANEFORK Version 1.2\n" + opens_not)}},
        {"lanefork_splits", lanefork, {"試験.BIN"}, {{"試験.BIN", "abcde"}}, 0,
         {on_error("LANEFORK Version 1.2\n"), on_counter("\r\t\r0000"),
          on_error("\r偶数ﾌｧｲﾙｻｲｽﾞ : 3 (0x0003)\n\r奇数ﾌｧｲﾙｻｲｽﾞ : 2 (0x0002)\n")}},
        {"laneknit_cannot_open", laneknit, {typed_name, "O.DAT"}, {{"O.DAT", "x"}}, 1,
         {on_error("LANEKNIT Version 1.2\n" + opens_not)}},
        {"laneknit_joins", laneknit, {"試験.EVN", "試験.ODD"}, {{"試験.EVN", "ac"}, {"試験.ODD", "bd"}}, 0,
         {on_error("LANEKNIT Version 1.2\n"), on_counter("\r\t\r0000"),
          on_error("\r出力ﾌｧｲﾙｻｲｽﾞ : 2 (0x2)\n")}},
        {"hushrm_deletes_in_silence", hushrm, {"試験*"}, {{"試験.BIN", "x"}}, 0, {}},
    };
}

enum class streams_on { none, both, error_only };

// Where the streams go and which character set each should then carry.
struct console_form {
    const char *name;
    std::vector<std::string> env;
    streams_on terminal;
    bool utf8_on_terminal;
    bool utf8_redirected;
};

const console_form forms[] = {
    {"utf8_locale_terminal", {"LC_ALL=C.UTF-8"}, streams_on::both, true, false},
    {"utf8_lang_terminal", {"LC_ALL", "LC_CTYPE", "LANG=C.UTF-8"}, streams_on::both, true, false},
    {"c_locale_terminal", {"LC_ALL=C", "LANG=C.UTF-8"}, streams_on::both, false, false},
    // A locale that is not installed: its name's codeset tells.
    {"missing_locale_terminal", {"LC_ALL=xx_XX.UTF-8"}, streams_on::both, true, false},
    {"missing_lang_terminal", {"LC_ALL", "LC_CTYPE", "LANG=xx_YY.UTF-8"}, streams_on::both, true, false},
    {"missing_lower_case_locale_terminal", {"LC_ALL=xx_YY.utf8"}, streams_on::both, true, false},
    {"missing_other_codeset_terminal", {"LC_ALL", "LC_CTYPE", "LANG=xx_YY.ISO-8859-1"}, streams_on::both, false,
     false},
    {"sjis_asked_terminal", {"LC_ALL=C.UTF-8", "ROMKIT_CHARSET=SJIS"}, streams_on::both, false, false},
    {"utf8_asked_terminal", {"LC_ALL=C", "ROMKIT_CHARSET=UTF-8"}, streams_on::both, true, false},
    {"sjis_spelled_cp932_terminal", {"LC_ALL=C.UTF-8", "ROMKIT_CHARSET=cp932"}, streams_on::both, false, false},
    {"other_value_terminal", {"LC_ALL=C.UTF-8", "ROMKIT_CHARSET=EUC-JP"}, streams_on::both, true, false},
    {"error_terminal_output_redirected", {"LC_ALL=C.UTF-8"}, streams_on::error_only, true, false},
    {"utf8_locale_redirected", {"LC_ALL=C.UTF-8"}, streams_on::none, false, false},
    {"utf8_asked_redirected", {"LC_ALL=C", "ROMKIT_CHARSET=UTF-8"}, streams_on::none, false, true},
    {"utf8_spelled_utf8_redirected", {"LC_ALL=C", "ROMKIT_CHARSET=utf8"}, streams_on::none, false, true},
};

run_options options_for(const console_form &form)
{
    run_options opts;
    opts.env = form.env;
    if (form.terminal == streams_on::both)
        opts.on_terminal = {1, 2};
    else if (form.terminal == streams_on::error_only)
        opts.on_terminal = {2};
    return opts;
}

struct expected_bytes {
    std::string out, err, shown;
};

expected_bytes expected_for(const run_case &run, const console_form &form)
{
    using console_testing::both_streams;
    using console_testing::standard_error;
    using console_testing::standard_output;
    const std::string out = bytes_of(standard_output(run.written), form.utf8_redirected);
    switch (form.terminal) {
    case streams_on::both:
        return {"", "", bytes_of(both_streams(run.written, true), form.utf8_on_terminal)};
    case streams_on::error_only:
        return {out, "", bytes_of(standard_error(run.written, true), form.utf8_on_terminal)};
    default:
        return {out, bytes_of(standard_error(run.written, false), form.utf8_redirected), ""};
    }
}

std::vector<run_case> every_run()
{
    std::vector<run_case> runs = help_runs();
    for (run_case &run : message_runs())
        runs.push_back(std::move(run));
    return runs;
}

class console_texts : public ::testing::TestWithParam<std::tuple<run_case, console_form>> {};

TEST_P(console_texts, show_in_the_forms_charset)
{
    const auto &[run, form] = GetParam();
    temp_dir dir;
    for (const auto &[name, bytes] : run.files)
        dir.write(name, bytes);
    tool_result r = dir.run(run.exe, run.args, options_for(form));
    expected_bytes want = expected_for(run, form);
    EXPECT_EQ(r.status, run.status);
    EXPECT_EQ(r.out, want.out);
    EXPECT_EQ(r.err, want.err);
    EXPECT_EQ(r.shown, want.shown);
}

void PrintTo(const run_case &run, std::ostream *os) { *os << run.name; }
void PrintTo(const console_form &form, std::ostream *os) { *os << form.name; }

INSTANTIATE_TEST_SUITE_P(runs, console_texts,
                         ::testing::Combine(::testing::ValuesIn(every_run()), ::testing::ValuesIn(forms)),
                         [](const auto &info) {
                             return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// ---- the counter on a terminal ----

// Runs whose counter shows many values, standard error alone on a
// terminal.  The first value is drawn at once and the last right before the
// text that follows it (the summary, or the message that ends the run);
// any of the others may be drawn, each a later value than the one before,
// and no more of them than about 30 a second allow, however many the run
// shows.
struct counter_case {
    std::string name;
    std::string exe;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;  // in the directory before the run
    int status;
    std::string head;                   // readable: standard error before the displays
    std::vector<std::uint64_t> values;  // every value the run shows, in order
    std::string tail;                   // readable: standard error after them
    std::string out;                    // standard output, a pipe
};

void PrintTo(const counter_case &c, std::ostream *os) { *os << c.name; }

std::string hex4(std::uint64_t value) { return kit::testing::hex_text(static_cast<std::uint32_t>(value), 4); }

std::string size_in(std::uint64_t n) { return std::to_string(n) + " (0x" + hex4(n) + ")"; }

// 16-byte S-records from address 0.
std::string s3_file(const std::string &image)
{
    std::string s;
    for (std::size_t at = 0; at < image.size(); at += 16)
        s += kit::testing::srec_line(3, static_cast<std::uint32_t>(at), image.substr(at, 16));
    return s + "S70500000000FA\n";
}

std::string imgcast_summary(std::uint64_t n)
{
    return "\r入力ﾌｧｲﾙｻｲｽﾞ : " + size_in(n) + "\n\r出力ｱﾄﾞﾚｽ    : 0000~" + hex4(n) + "\n";
}

std::string lanefork_summary(std::uint64_t even, std::uint64_t odd)
{
    return "\r偶数ﾌｧｲﾙｻｲｽﾞ : " + size_in(even) + "\n\r奇数ﾌｧｲﾙｻｲｽﾞ : " + size_in(odd) + "\n";
}

std::string laneknit_summary(std::uint64_t pairs)
{
    return "\r出力ﾌｧｲﾙｻｲｽﾞ : " + std::to_string(pairs) + " (0x" +
           kit::testing::hex_text(static_cast<std::uint32_t>(pairs), 1) + ")\n";
}

std::vector<counter_case> counter_cases()
{
    const std::string recflat = RECFLAT_PATH, imgcast = IMGCAST_PATH, lanefork = LANEFORK_PATH,
                      laneknit = LANEKNIT_PATH;
    const std::string big = kit::testing::random_bytes(8 << 20, 41);
    const std::string image = kit::testing::random_bytes(2 << 20, 42);
    const std::string small = kit::testing::random_bytes(0xF000, 43);
    const std::string odd_lane = kit::testing::random_bytes(513, 44);
    const std::string says_srec = " モトローラＳフォーマットファイルのようです．\n";
    return {
        // A display each time the image passes a multiple of 4096.
        {"recflat", recflat, {"IN.MOT", "OUT.BIN"}, {{"IN.MOT", s3_file(image)}}, 0, "RECFLAT Version 1.4\n",
         steps(0x1000, 0x1000, image.size()), "\rﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : " + size_in(image.size()) + "\n", says_srec},
        // A display before every 256 bytes.
        {"imgcast", imgcast, {"IN.BIN", "OUT.HEX"}, {{"IN.BIN", big}}, 0, "IMGCAST Version 1.2\n",
         steps(0, 0x100, big.size() - 1), imgcast_summary(big.size()), ""},
        {"imgcast_records_on_standard_output", imgcast, {"IN.BIN"}, {{"IN.BIN", small}}, 0, "IMGCAST Version 1.2\n",
         steps(0, 0x100, small.size() - 1), imgcast_summary(small.size()), kit::testing::imgcast_lines(small, 0) + kit::testing::ihex_end_line},
        // The write-out that fails meets record 1456, in the chunk shown as
        // 0x5B00; the message follows that display.
        {"imgcast_on_a_full_device", imgcast, {"IN.BIN", "/dev/full"}, {{"IN.BIN", big}}, 1,
         "IMGCAST Version 1.2\n", steps(0, 0x100, 0x5B00), "write error\n", ""},
        // A display before every 256th pair, the pass that finds the end
        // included.
        {"lanefork", lanefork, {"IN.BIN"}, {{"IN.BIN", big}}, 0, "LANEFORK Version 1.2\n",
         steps(0, 0x100, big.size() / 2), lanefork_summary(big.size() / 2, big.size() / 2), ""},
        {"lanefork_1023_bytes", lanefork, {"IN.BIN"}, {{"IN.BIN", big.substr(0, 1023)}}, 0,
         "LANEFORK Version 1.2\n", {0, 0x100, 0x200}, lanefork_summary(512, 511), ""},
        {"laneknit", laneknit, {"IN.EVN", "IN.ODD", "OUT.BIN"}, {{"IN.EVN", big}, {"IN.ODD", big}}, 0,
         "LANEKNIT Version 1.2\n", steps(0, 0x100, big.size()), laneknit_summary(big.size()), ""},
        {"laneknit_1000_and_513_bytes", laneknit, {"IN.EVN", "IN.ODD", "OUT.BIN"},
         {{"IN.EVN", big.substr(0, 1000)}, {"IN.ODD", odd_lane}}, 0, "LANEKNIT Version 1.2\n", {0, 0x100, 0x200},
         laneknit_summary(513), ""},
    };
}

class counter_on_terminal : public ::testing::TestWithParam<counter_case> {};

TEST_P(counter_on_terminal, draws_first_and_last_at_most_about_30_a_second)
{
    const counter_case &c = GetParam();
    temp_dir dir;
    for (const auto &[name, bytes] : c.files)
        dir.write(name, bytes);
    run_options opts;
    opts.env = {"LC_ALL=C.UTF-8"};
    opts.on_terminal = {2};
    const auto started = std::chrono::steady_clock::now();
    const tool_result r = dir.run(c.exe, c.args, opts);
    const auto elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out == console(c.out)) << "standard output differs";
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(kit::testing::counter_drawn(r.shown, crlf(c.head), c.values, crlf(c.tail)));
    // At most one a 33 ms while the run lasts, and the held last one.
    std::size_t drawn = 0;
    for (std::size_t at = r.shown.find("\r\t\r"); at != std::string::npos; at = r.shown.find("\r\t\r", at + 1))
        ++drawn;
    EXPECT_LE(drawn, 2 + static_cast<std::size_t>(elapsed_ms) / 33) << "in " << elapsed_ms << " ms";
}

INSTANTIATE_TEST_SUITE_P(converters, counter_on_terminal, ::testing::ValuesIn(counter_cases()),
                         [](const auto &info) { return info.param.name; });

}  // namespace

// Each tool's texts as a user sees them: on a pseudo-terminal under a UTF-8
// locale in UTF-8 (a locale that is not installed by the codeset in its
// name), under any other locale or with ROMKIT_CHARSET=SJIS in Shift-JIS,
// and redirected as exact Shift-JIS unless ROMKIT_CHARSET=UTF-8 asks for
// UTF-8.  The bytes a user typed (a file name) are shown as typed
// in every form.  console_windows_test.cpp is the Windows counterpart.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "expect_text.hpp"
#include "run_tool.hpp"
#include "tool_help.hpp"

namespace {

using console_testing::every_tool;
using console_testing::tool_help;
using kit::testing::console;
using kit::testing::crlf;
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
    std::string out;
    std::string err;
    std::string shown;  // both streams on one terminal, in the order written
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
    for (const tool_help &t : every_tool())
        runs.push_back({std::string(t.name) + "_help", t.exe, {"--help"}, {}, 0, t.out, t.err,
                        t.on_one_terminal()});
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
    return {
        {"recflat_cannot_open", recflat, {typed_name}, {}, 1, "",
         "RECFLAT Version 1.4\n{name} のファイルが開けない\n",
         "RECFLAT Version 1.4\n{name} のファイルが開けない\n"},
        {"recflat_converts", recflat, {"試験.MOT", "/FFF"}, {{"試験.MOT", two_records}}, 0,
         " モトローラＳフォーマットファイルのようです．\n",
         "RECFLAT Version 1.4\n\r\t\r1000\r\t\r2000\rﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : 8192 (0x2000)\n",
         "RECFLAT Version 1.4\n モトローラＳフォーマットファイルのようです．\n"
         "\r\t\r1000\r\t\r2000\rﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : 8192 (0x2000)\n"},
        // The line keeps its LF, which the console turns into CR LF.
        {"recflat_quotes_a_bad_record", recflat, {"試験.MOT"},
         {{"試験.MOT", "S1040000AA51\n" + bad_line + "\n"}}, 1,
         " モトローラＳフォーマットファイルのようです．\n",
         "RECFLAT Version 1.4\nchecksum error = \"{line}\n\"\n",
         "RECFLAT Version 1.4\n モトローラＳフォーマットファイルのようです．\n"
         "checksum error = \"{line}\n\"\n"},
        {"imgcast_cannot_open", imgcast, {typed_name}, {}, 1, "", "IMGCAST Version 1.2\n" + opens_not,
         "IMGCAST Version 1.2\n" + opens_not},
        // "~" is the ASCII tilde in both forms.
        {"imgcast_converts", imgcast, {"試験.BIN", "試験.HEX", "/100"},
         {{"試験.BIN", std::string(32, 'x')}}, 0, "",
         "IMGCAST Version 1.2\n\r\t\r0000\r入力ﾌｧｲﾙｻｲｽﾞ : 32 (0x0020)\n\r出力ｱﾄﾞﾚｽ    : 0100~0120\n",
         "IMGCAST Version 1.2\n\r\t\r0000\r入力ﾌｧｲﾙｻｲｽﾞ : 32 (0x0020)\n\r出力ｱﾄﾞﾚｽ    : 0100~0120\n"},
        {"lanefork_cannot_open", lanefork, {typed_name}, {}, 1, "", "LANEFORK Version 1.2\n" + opens_not,
         "LANEFORK Version 1.2\n" + opens_not},
        {"lanefork_splits", lanefork, {"試験.BIN"}, {{"試験.BIN", "abcde"}}, 0, "",
         "LANEFORK Version 1.2\n\r\t\r0000\r偶数ﾌｧｲﾙｻｲｽﾞ : 3 (0x0003)\n\r奇数ﾌｧｲﾙｻｲｽﾞ : 2 (0x0002)\n",
         "LANEFORK Version 1.2\n\r\t\r0000\r偶数ﾌｧｲﾙｻｲｽﾞ : 3 (0x0003)\n\r奇数ﾌｧｲﾙｻｲｽﾞ : 2 (0x0002)\n"},
        {"laneknit_cannot_open", laneknit, {typed_name, "O.DAT"}, {{"O.DAT", "x"}}, 1, "",
         "LANEKNIT Version 1.2\n" + opens_not, "LANEKNIT Version 1.2\n" + opens_not},
        {"laneknit_joins", laneknit, {"試験.EVN", "試験.ODD"}, {{"試験.EVN", "ac"}, {"試験.ODD", "bd"}}, 0,
         "", "LANEKNIT Version 1.2\n\r\t\r0000\r出力ﾌｧｲﾙｻｲｽﾞ : 2 (0x2)\n",
         "LANEKNIT Version 1.2\n\r\t\r0000\r出力ﾌｧｲﾙｻｲｽﾞ : 2 (0x2)\n"},
        {"hushrm_deletes_in_silence", hushrm, {"試験*"}, {{"試験.BIN", "x"}}, 0, "", "", ""},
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
    switch (form.terminal) {
    case streams_on::both:
        return {"", "", bytes_of(run.shown, form.utf8_on_terminal)};
    case streams_on::error_only:
        return {bytes_of(run.out, form.utf8_redirected), "", bytes_of(run.err, form.utf8_on_terminal)};
    default:
        return {bytes_of(run.out, form.utf8_redirected), bytes_of(run.err, form.utf8_redirected), ""};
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

}  // namespace

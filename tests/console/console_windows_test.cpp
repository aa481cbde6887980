// Each tool's texts as a Windows user sees them: on a console whose output
// code page is 932 as the Shift-JIS bytes, which that console reads; on a
// console of any other code page (437, 65001) in UTF-16 through the
// console's own call, so that they read right there too; with
// ROMKIT_CHARSET=SJIS as the bytes on any console, which a console of
// code page 437 then misreads; redirected as exact Shift-JIS unless
// ROMKIT_CHARSET=UTF-8 asks for UTF-8.  The bytes a user typed (a file name)
// or a line read are text in the ANSI code page (932 in the tests): a
// console that is written in UTF-16, and a UTF-8 stream, show them as that
// code page reads them.  terminal_posix_test.cpp is the POSIX counterpart.
//
// What a console shows is its screen, read back after the run: the texts'
// carriage returns and tabs have moved the cursor over it.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "expect_text.hpp"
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
using kit::testing::run_options;
using kit::testing::sjis;
using kit::testing::temp_dir;
using kit::testing::tool_result;

// Bytes from the user, text in code page 932: a name as typed (試験/表.MOT,
// 表 ending in the byte 0x5C) and a record line as read, quoted in a
// message.
const std::string typed_name = sjis("試験") + "/\x95\x5C.MOT";
const std::string bad_line = "S1040001\x95\x5C" + sjis("試験");
const std::string shiken = sjis("試験");

// What one run writes, readably (UTF-8, LF), {name} and {line} for the
// user's bytes above.
struct run_case {
    std::string name;
    std::string exe;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;  // in the directory before the run
    int status;
    texts written;
};

// The user's bytes, or their readable form.
std::string with_user_text(std::string text, bool readable)
{
    const std::pair<std::string, std::string> marks[] = {
        {"{name}", readable ? "試験/表.MOT" : typed_name},
        {"{line}", readable ? "S1040001表試験" : bad_line},
    };
    for (const auto &[mark, text_for_it] : marks)
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), text_for_it);
    return text;
}

// The exact bytes of a redirected stream: the kit's texts in Shift-JIS or
// UTF-8, the user's bytes as they are in Shift-JIS and as code page 932
// reads them in UTF-8.
std::string bytes_of(const std::string &readable, bool utf8)
{
    if (utf8)
        return crlf(with_user_text(readable, true));
    return with_user_text(console(readable), false);
}

// ---- the screen ----

std::wstring wide(const std::string &bytes, UINT code_page)
{
    std::wstring w(bytes.size() + 1, L'\0');
    int n = bytes.empty() ? 0
                          : MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(),
                                                static_cast<int>(w.size()));
    w.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return w;
}

std::string utf8(const std::wstring &w)
{
    std::string s(w.size() * 3 + 1, '\0');
    int n = w.empty() ? 0
                      : WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(),
                                            static_cast<int>(s.size()), nullptr, nullptr);
    s.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return s;
}

// The screen a console shows after these characters: a carriage return
// goes back to the line's start, a line feed to the next line's, a tab
// blanks up to the next multiple of 8; every other character takes one
// cell, as the console of the test host draws them.  The lines without
// their trailing blanks, each ended by "\n", the empty ones at the end
// left out, as kit_console_host reads a screen.
std::string screen(const std::wstring &text)
{
    std::vector<std::wstring> lines(1);
    std::size_t row = 0, col = 0;
    auto put = [&](wchar_t c) {
        std::wstring &line = lines[row];
        if (line.size() <= col)
            line.resize(col + 1, L' ');
        line[col++] = c;
    };
    for (wchar_t c : text) {
        if (c == L'\r') {
            col = 0;
        } else if (c == L'\n') {
            ++row;
            col = 0;
            if (lines.size() <= row)
                lines.resize(row + 1);
        } else if (c == L'\t') {
            do
                put(L' ');
            while (col % 8 != 0);
        } else {
            put(c);
        }
    }
    std::string shown;
    for (std::wstring line : lines) {
        while (!line.empty() && line.back() == L' ')
            line.pop_back();
        shown += utf8(line) + "\n";
    }
    while (shown.ends_with("\n\n"))
        shown.pop_back();
    return shown == "\n" ? "" : shown;
}

// A console that reads the texts right shows the readable form; one of
// code page 437 given the Shift-JIS bytes shows its own reading of them.
std::string readable_screen(const std::string &readable)
{
    return screen(wide(crlf(with_user_text(readable, true)), CP_UTF8));
}

std::string misread_screen(const std::string &readable, UINT code_page)
{
    return screen(wide(bytes_of(readable, false), code_page));
}

// ---- the runs ----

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
// FFF, so that the counter is drawn twice.
const std::string two_records = "S1040000AA51\nS1041000BB30\nS9030000FC\n";

// 32 bytes "x" as Intel HEX records at 0000.
const std::string thirty_two_records = ":100000007878787878787878787878787878787870\n"
                                       ":100010007878787878787878787878787878787860\n"
                                       ":00000001FF\n";

std::vector<run_case> message_runs()
{
    const std::string recflat = RECFLAT_PATH, imgcast = IMGCAST_PATH, lanefork = LANEFORK_PATH,
                      laneknit = LANEKNIT_PATH, hushrm = HUSHRM_PATH;
    const std::string opens_not = "{name} がｵｰﾌﾟﾝできない\n";
    const std::string says_srec = " モトローラＳフォーマットファイルのようです．\n";
    return {
        {"recflat_cannot_open", recflat, {typed_name}, {}, 1,
         {on_error("RECFLAT Version 1.4\n{name} のファイルが開けない\n")}},
        {"recflat_converts", recflat, {shiken + ".MOT", "/FFF"}, {{shiken + ".MOT", two_records}}, 0,
         {on_error("RECFLAT Version 1.4\n"), on_output(says_srec), on_counter("\r\t\r1000\r\t\r2000"),
          on_error("\rﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : 8192 (0x2000)\n")}},
        {"recflat_quotes_a_bad_record", recflat, {shiken + ".MOT"},
         {{shiken + ".MOT", "S1040000AA51\n" + bad_line + "\n"}}, 1,
         {on_error("RECFLAT Version 1.4\n"), on_output(says_srec), on_error("checksum error = \"{line}\n\"\n")}},
        {"imgcast_cannot_open", imgcast, {typed_name}, {}, 1, {on_error("IMGCAST Version 1.2\n" + opens_not)}},
        {"imgcast_converts", imgcast, {shiken + ".BIN", shiken + ".HEX", "/100"},
         {{shiken + ".BIN", std::string(32, 'x')}}, 0,
         {on_error("IMGCAST Version 1.2\n"), on_counter("\r\t\r0000"),
          on_error("\r入力ﾌｧｲﾙｻｲｽﾞ : 32 (0x0020)\n\r出力ｱﾄﾞﾚｽ    : 0100~0120\n")}},
        // Its records and its texts on one console, which may be one
        // handle for both streams.
        {"imgcast_records_beside_the_texts", imgcast, {shiken + ".BIN"}, {{shiken + ".BIN", std::string(32, 'x')}},
         0,
         {on_error("IMGCAST Version 1.2\n"), on_counter("\r\t\r0000"), on_output(thirty_two_records),
          on_error("\r入力ﾌｧｲﾙｻｲｽﾞ : 32 (0x0020)\n\r出力ｱﾄﾞﾚｽ    : 0000~0020\n")}},
        {"lanefork_cannot_open", lanefork, {typed_name}, {}, 1, {on_error("LANEFORK Version 1.2\n" + opens_not)}},
        {"lanefork_splits", lanefork, {shiken + ".BIN"}, {{shiken + ".BIN", "abcde"}}, 0,
         {on_error("LANEFORK Version 1.2\n"), on_counter("\r\t\r0000"),
          on_error("\r偶数ﾌｧｲﾙｻｲｽﾞ : 3 (0x0003)\n\r奇数ﾌｧｲﾙｻｲｽﾞ : 2 (0x0002)\n")}},
        {"laneknit_cannot_open", laneknit, {typed_name, "O.DAT"}, {{"O.DAT", "x"}}, 1,
         {on_error("LANEKNIT Version 1.2\n" + opens_not)}},
        {"hushrm_deletes_in_silence", hushrm, {shiken + "*"}, {{shiken + ".BIN", "x"}}, 0, {}},
    };
}

std::vector<run_case> every_run()
{
    std::vector<run_case> runs = help_runs();
    for (run_case &run : message_runs())
        runs.push_back(std::move(run));
    return runs;
}

// ---- the forms ----

enum class streams_on { none, both, error_only };
enum class screen_shows { readable, misread_437 };

struct console_form {
    const char *name;
    std::vector<std::string> env;
    streams_on console;
    unsigned code_page;
    screen_shows screen;
    bool utf8_redirected;
};

const console_form forms[] = {
    {"console_932", {}, streams_on::both, 932, screen_shows::readable, false},
    {"console_437", {}, streams_on::both, 437, screen_shows::readable, false},
    {"console_65001", {}, streams_on::both, 65001, screen_shows::readable, false},
    {"sjis_asked_console_437", {"ROMKIT_CHARSET=SJIS"}, streams_on::both, 437, screen_shows::misread_437, false},
    {"utf8_asked_console_932", {"ROMKIT_CHARSET=UTF-8"}, streams_on::both, 932, screen_shows::readable, false},
    {"sjis_spelled_cp932_console_437", {"ROMKIT_CHARSET=cp932"}, streams_on::both, 437, screen_shows::misread_437,
     false},
    {"other_value_console_437", {"ROMKIT_CHARSET=EUC-JP"}, streams_on::both, 437, screen_shows::readable, false},
    {"error_console_output_redirected", {}, streams_on::error_only, 437, screen_shows::readable, false},
    {"redirected", {}, streams_on::none, 932, screen_shows::readable, false},
    {"utf8_asked_redirected", {"ROMKIT_CHARSET=UTF-8"}, streams_on::none, 932, screen_shows::readable, true},
};

run_options options_for(const console_form &form)
{
    run_options opts;
    opts.env = form.env;
    opts.console_code_page = form.code_page;
    if (form.console == streams_on::both)
        opts.on_terminal = {1, 2};
    else if (form.console == streams_on::error_only)
        opts.on_terminal = {2};
    return opts;
}

struct expected_result {
    std::string out, err, shown;
};

expected_result expected_for(const run_case &run, const console_form &form)
{
    using console_testing::both_streams;
    using console_testing::standard_error;
    using console_testing::standard_output;
    auto shown = [&](const std::string &readable) {
        return form.screen == screen_shows::readable ? readable_screen(readable) : misread_screen(readable, 437);
    };
    const std::string out = bytes_of(standard_output(run.written), form.utf8_redirected);
    switch (form.console) {
    case streams_on::both:
        return {"", "", shown(both_streams(run.written, true))};
    case streams_on::error_only:
        return {out, "", shown(standard_error(run.written, true))};
    default:
        return {out, bytes_of(standard_error(run.written, false), form.utf8_redirected), ""};
    }
}

class console_texts : public ::testing::TestWithParam<std::tuple<run_case, console_form>> {};

TEST_P(console_texts, show_as_the_console_reads_them)
{
    const auto &[run, form] = GetParam();
    temp_dir dir;
    for (const auto &[name, bytes] : run.files)
        dir.write(name, bytes);
    tool_result r = dir.run(run.exe, run.args, options_for(form));
    expected_result want = expected_for(run, form);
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

// ---- names that the ANSI code page cannot hold ----

// A name typed with a character that code page 932 lacks (Ö) reaches the
// tool in a wide command line.  It names no file: neither the one typed,
// which the kit has no name for, nor the one the C runtime's best fit
// would make of it (O.MOT).  The tool says it cannot open the name as the
// code page holds it, "?" for the lost character, with status 1, and
// writes nothing.
struct lacking_name_case {
    std::string name;
    std::string exe;
    std::vector<std::string> args;  // UTF-8
    int status;
    std::string out;  // readable
    std::string err;
    std::vector<std::string> absent;  // not made by the run
};

void PrintTo(const lacking_name_case &c, std::ostream *os) { *os << c.name; }

class lacking_names : public ::testing::TestWithParam<lacking_name_case> {};

TEST_P(lacking_names, name_no_file)
{
    const lacking_name_case &c = GetParam();
    temp_dir dir;
    dir.write("O.MOT", two_records);
    dir.write("O.BIN", "abcd");
    dir.write("O.EVN", "ac");
    dir.write("O.ODD", "bd");
    run_options opts;
    opts.utf8_arguments = true;
    tool_result r = dir.run(c.exe, c.args, opts);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, console(c.out));
    EXPECT_EQ(r.err, console(c.err));
    for (const std::string &name : c.absent)
        EXPECT_FALSE(dir.exists(name)) << name;
    // What a look-alike would have named is left as it was.
    EXPECT_EQ(dir.read("O.BIN"), "abcd");
    EXPECT_EQ(dir.read("O.EVN"), "ac");
    EXPECT_EQ(dir.read("O.ODD"), "bd");
}

INSTANTIATE_TEST_SUITE_P(
    all, lacking_names,
    ::testing::Values(
        lacking_name_case{"recflat_input", RECFLAT_PATH, {"Ö.MOT"}, 1, "",
                          "RECFLAT Version 1.4\n?.MOT のファイルが開けない\n", {}},
        lacking_name_case{"recflat_output", RECFLAT_PATH, {"O.MOT", "Ö.BIN"}, 1,
                          " モトローラＳフォーマットファイルのようです．\n",
                          "RECFLAT Version 1.4\n?.BIN のファイルが開けない\n", {}},
        lacking_name_case{"imgcast_input", IMGCAST_PATH, {"Ö.BIN"}, 1, "",
                          "IMGCAST Version 1.2\n?.BIN がｵｰﾌﾟﾝできない\n", {"O.HEX"}},
        lacking_name_case{"imgcast_output", IMGCAST_PATH, {"O.BIN", "Ö.HEX"}, 1, "",
                          "IMGCAST Version 1.2\n?.HEX がｵｰﾌﾟﾝできない\n", {"O.HEX"}},
        lacking_name_case{"lanefork_input", LANEFORK_PATH, {"Ö.BIN"}, 1, "",
                          "LANEFORK Version 1.2\n?.BIN がｵｰﾌﾟﾝできない\n", {}},
        lacking_name_case{"lanefork_even_output", LANEFORK_PATH, {"O.BIN", "Ö.EVN", "P.ODD"}, 1, "",
                          "LANEFORK Version 1.2\n?.EVN がｵｰﾌﾟﾝできない\n", {"P.ODD"}},
        lacking_name_case{"laneknit_input", LANEKNIT_PATH, {"Ö.EVN", "O.ODD"}, 1, "",
                          "LANEKNIT Version 1.2\n?.EVN がｵｰﾌﾟﾝできない\n", {}},
        lacking_name_case{"laneknit_output", LANEKNIT_PATH, {"O.EVN", "O.ODD", "Ö.BIN"}, 1, "",
                          "LANEKNIT Version 1.2\n?.BIN がｵｰﾌﾟﾝできない\n", {}}),
    [](const ::testing::TestParamInfo<lacking_name_case> &info) { return info.param.name; });

// ---- a drive before the last component ----

// "@D" in an argument or text stands for the drive of the run's directory
// ("C:"), whose current directory the run's is.
std::string on_drive(const temp_dir &dir, std::string text)
{
    const std::string drive = dir.path().string().substr(0, 2);
    for (std::size_t at; (at = text.find("@D")) != std::string::npos;)
        text.replace(at, 2, drive);
    return text;
}

// A drive is no part of the last component: C:.MOT has the empty base of
// .MOT, and its derived name is refused as .MOT's is, with the tool's
// "cannot open" message for it and status 1, nothing made.
struct drive_case {
    std::string name;
    std::string exe;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;
    std::string out;  // readable
    std::string err;
};

void PrintTo(const drive_case &c, std::ostream *os) { *os << c.name; }

class drive_prefixes : public ::testing::TestWithParam<drive_case> {};

TEST_P(drive_prefixes, hide_no_empty_base)
{
    const drive_case &c = GetParam();
    temp_dir dir;
    std::vector<std::string> names;
    for (const auto &[name, bytes] : c.files) {
        dir.write(name, bytes);
        names.push_back(name);
    }
    std::vector<std::string> args;
    for (const std::string &arg : c.args)
        args.push_back(on_drive(dir, arg));
    tool_result r = dir.run(c.exe, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, console(c.out));
    EXPECT_EQ(r.err, console(on_drive(dir, c.err)));
    EXPECT_EQ(dir.names(), names);
}

INSTANTIATE_TEST_SUITE_P(
    all, drive_prefixes,
    ::testing::Values(
        drive_case{"recflat", RECFLAT_PATH, {"@D.MOT"}, {{".MOT", two_records}},
                   " モトローラＳフォーマットファイルのようです．\n",
                   "RECFLAT Version 1.4\n@D.BIN のファイルが開けない\n"},
        drive_case{"lanefork", LANEFORK_PATH, {"@D.BIN"}, {{".BIN", "abcd"}}, "",
                   "LANEFORK Version 1.2\n@D.EVN がｵｰﾌﾟﾝできない\n"},
        drive_case{"lanefork_odd_only", LANEFORK_PATH, {"@D.BIN", "E.DAT"}, {{".BIN", "abcd"}}, "",
                   "LANEFORK Version 1.2\n@D.ODD がｵｰﾌﾟﾝできない\n"},
        drive_case{"laneknit", LANEKNIT_PATH, {"@D.EVN", "@D.ODD"}, {{".EVN", "ac"}, {".ODD", "bd"}}, "",
                   "LANEKNIT Version 1.2\n@D.BIN がｵｰﾌﾟﾝできない\n"}),
    [](const ::testing::TestParamInfo<drive_case> &info) { return info.param.name; });

// With a base, a name behind a drive derives its outputs beside it.
TEST(drive_prefix, keeps_a_base_and_its_directory)
{
    temp_dir dir;
    dir.write("ROM.MOT", two_records);
    dir.write("LANE.BIN", "abcd");
    EXPECT_EQ(dir.run(RECFLAT_PATH, {on_drive(dir, "@DROM.MOT")}).status, 0);
    EXPECT_EQ(dir.run(LANEFORK_PATH, {on_drive(dir, "@DLANE.BIN")}).status, 0);
    EXPECT_EQ(dir.read("LANE.EVN"), "ac");
    EXPECT_EQ(dir.read("LANE.ODD"), "bd");
    dir.write("LANE.BIN", "");
    EXPECT_EQ(dir.run(LANEKNIT_PATH, {on_drive(dir, "@DLANE.EVN"), on_drive(dir, "@DLANE.ODD")}).status, 0);
    EXPECT_EQ(dir.read("LANE.BIN"), "abcd");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"LANE.BIN", "LANE.EVN", "LANE.ODD", "ROM.BIN", "ROM.MOT"}));
}

// The screen of a console is the test's own reading: a form that shows the
// kit's texts neither right nor as bytes would pass no row above unless the
// two screens differed.
TEST(console_screen, readable_and_misread_forms_differ)
{
    const std::string text = "RECFLAT Version 1.4\n{name} のファイルが開けない\n";
    EXPECT_NE(readable_screen(text), misread_screen(text, 437));
    EXPECT_EQ(readable_screen("ab\r\tcd\r\nx\ty  \n"), "        cd\nx       y\n");
}

}  // namespace

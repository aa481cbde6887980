// Each tool's texts as a user sees them on a terminal, and redirected.
//
// On POSIX the terminal is a pseudo-terminal: under a UTF-8 locale the
// texts are UTF-8 (a locale that is not installed by the codeset in its
// name), under any other locale or with ROMKIT_CHARSET=SJIS Shift-JIS.
// The bytes a user typed (a file name) are shown as typed in every form.
// The progress counter is drawn on a terminal only, there throttled, its
// last value drawn before the summary.
//
// On Windows the terminal is a console: one whose output code page is 932
// gets the Shift-JIS bytes, which it reads; one of any other code page
// (437, 65001) gets UTF-16 through the console's own call, so that they
// read right there too; with ROMKIT_CHARSET=SJIS it gets the bytes, which
// a console of code page 437 then misreads.  The bytes a user typed or a
// line read are text in the ANSI code page (932 in the tests): a console
// written in UTF-16, and a UTF-8 stream, show them as that code page reads
// them.  What a console shows is its screen, read back after the run: the
// texts' carriage returns and tabs have moved the cursor over it.
//
// Redirected, the texts are exact Shift-JIS unless ROMKIT_CHARSET=UTF-8
// asks for UTF-8, on either host.  One table of runs holds what each
// writes; each host's forms say what its terminal and streams then hold.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <chrono>
#include <cstdint>
#endif

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "expect_text.hpp"
#include "host_only.hpp"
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
using kit::testing::on_host;
using kit::testing::run_options;
using kit::testing::temp_dir;
using kit::testing::tool_result;

// Bytes from the user, which no form may pass through the kit's table: a
// name as typed (a directory 試験, then 表, whose second byte is "\"), and
// a record line as read, quoted in a message.  試験 is UTF-8 on POSIX and
// text in code page 932 on Windows, which a UTF-8 form there shows as that
// code page reads it.
#ifdef _WIN32
const std::string shiken = kit::testing::sjis("試験");
const std::string readable_name = "試験/表.MOT";
const std::string readable_line = "S1040001表試験";
#else
const std::string shiken = "試験";
#endif
const std::string typed_name = shiken + "/\x95\x5C.MOT";
const std::string bad_line = "S1040001\x95\x5C" + shiken;
#ifndef _WIN32
const std::string &readable_name = typed_name;
const std::string &readable_line = bad_line;
#endif

// What one run writes, readably (UTF-8, LF); {name} and {line} stand for
// the user's bytes above.
struct run_case {
    std::string name;
    std::string exe;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;  // in the directory before the run
    int status;
    texts written;
    on_host host = on_host::every;
};

// The user's bytes, or their readable form.
std::string with_user_text(std::string text, bool readable)
{
    const std::pair<std::string, std::string> marks[] = {
        {"{name}", readable ? readable_name : typed_name},
        {"{line}", readable ? readable_line : bad_line},
    };
    for (const auto &[mark, text_for_it] : marks)
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), text_for_it);
    return text;
}

// The exact bytes of a stream: the kit's texts in Shift-JIS or UTF-8, the
// user's bytes as they are in Shift-JIS and in their readable form in
// UTF-8.
std::string bytes_of(const std::string &readable, bool utf8)
{
    if (utf8)
        return crlf(with_user_text(readable, true));
    return with_user_text(console(readable), false);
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
// FFF, so that the counter is drawn twice: 0x0FFF bytes FF, AA, 0x0FFF
// bytes FF, BB.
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
        // Two displays: the first drawn at once, the last before the
        // summary.
        {"recflat_converts", recflat, {shiken + ".MOT", "/FFF"}, {{shiken + ".MOT", two_records}}, 0,
         {on_error("RECFLAT Version 1.4\n"), on_output(says_srec), on_counter("\r\t\r1000\r\t\r2000"),
          on_error("\rﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : 8192 (0x2000)\n")}},
        // The line keeps its LF, which the terminal turns into CR LF.
        {"recflat_quotes_a_bad_record", recflat, {shiken + ".MOT"},
         {{shiken + ".MOT", "S1040000AA51\n" + bad_line + "\n"}}, 1,
         {on_error("RECFLAT Version 1.4\n"), on_output(says_srec), on_error("checksum error = \"{line}\n\"\n")}},
        {"imgcast_cannot_open", imgcast, {typed_name}, {}, 1, {on_error("IMGCAST Version 1.2\n" + opens_not)}},
        // "~" is the ASCII tilde in both forms.
        {"imgcast_converts", imgcast, {shiken + ".BIN", shiken + ".HEX", "/100"},
         {{shiken + ".BIN", std::string(32, 'x')}}, 0,
         {on_error("IMGCAST Version 1.2\n"), on_counter("\r\t\r0000"),
          on_error("\r入力ﾌｧｲﾙｻｲｽﾞ : 32 (0x0020)\n\r出力ｱﾄﾞﾚｽ    : 0100~0120\n")}},
        // Its records and its texts on one console, which may be one
        // handle for both streams.
        {"imgcast_records_beside_the_texts", imgcast, {shiken + ".BIN"}, {{shiken + ".BIN", std::string(32, 'x')}},
         0,
         {on_error("IMGCAST Version 1.2\n"), on_counter("\r\t\r0000"), on_output(thirty_two_records),
          on_error("\r入力ﾌｧｲﾙｻｲｽﾞ : 32 (0x0020)\n\r出力ｱﾄﾞﾚｽ    : 0000~0020\n")},
         on_host::windows},
        {"lanefork_cannot_open", lanefork, {typed_name}, {}, 1, {on_error("LANEFORK Version 1.2\n" + opens_not)}},
        {"lanefork_splits", lanefork, {shiken + ".BIN"}, {{shiken + ".BIN", "abcde"}}, 0,
         {on_error("LANEFORK Version 1.2\n"), on_counter("\r\t\r0000"),
          on_error("\r偶数ﾌｧｲﾙｻｲｽﾞ : 3 (0x0003)\n\r奇数ﾌｧｲﾙｻｲｽﾞ : 2 (0x0002)\n")}},
        {"laneknit_cannot_open", laneknit, {typed_name, "O.DAT"}, {{"O.DAT", "x"}}, 1,
         {on_error("LANEKNIT Version 1.2\n" + opens_not)}},
        {"laneknit_joins", laneknit, {shiken + ".EVN", shiken + ".ODD"}, {{shiken + ".EVN", "ac"}, {shiken + ".ODD", "bd"}}, 0,
         {on_error("LANEKNIT Version 1.2\n"), on_counter("\r\t\r0000"),
          on_error("\r出力ﾌｧｲﾙｻｲｽﾞ : 2 (0x2)\n")},
         on_host::posix},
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

#ifdef _WIN32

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

#else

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

#endif

class console_texts : public ::testing::TestWithParam<std::tuple<run_case, console_form>> {};

TEST_P(console_texts, show_in_the_forms_charset)
{
    const auto &[run, form] = GetParam();
    KIT_ONLY_ON(run.host);
    temp_dir dir;
    for (const auto &[name, bytes] : run.files)
        dir.write(name, bytes);
    tool_result r = dir.run(run.exe, run.args, options_for(form));
    const auto want = expected_for(run, form);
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

#ifdef _WIN32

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

#else

// ---- the counter on a terminal ----

using kit::testing::steps;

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

std::vector<counter_case> make_counter_cases()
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

// Built on first use: every test of this suite runs in a process of its
// own, which registers all of them, and 10 MiB of images made there would
// cost each of them a fifth of a second, seconds under the sanitizers.
const std::vector<counter_case> &counter_cases()
{
    static const std::vector<counter_case> all = make_counter_cases();
    return all;
}

const char *const counter_case_names[] = {"recflat",  "imgcast",  "imgcast_records_on_standard_output",
                                          "imgcast_on_a_full_device", "lanefork", "lanefork_1023_bytes",
                                          "laneknit", "laneknit_1000_and_513_bytes"};

class counter_on_terminal : public ::testing::TestWithParam<std::size_t> {};

TEST_P(counter_on_terminal, draws_first_and_last_at_most_about_30_a_second)
{
    const counter_case &c = counter_cases().at(GetParam());
    ASSERT_EQ(c.name, std::string(counter_case_names[GetParam()]));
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

INSTANTIATE_TEST_SUITE_P(converters, counter_on_terminal,
                         ::testing::Range<std::size_t>(0, std::size(counter_case_names)),
                         [](const auto &info) { return std::string(counter_case_names[info.param]); });

#endif

}  // namespace

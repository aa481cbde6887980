// Which console stream shows the kit's texts in UTF-8, and what print()
// then writes: the kit's texts converted, the user's bytes as they came.
#include "text/console_charset.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "expect_text.hpp"
#include "host_only.hpp"
#include "text/number_text.hpp"
#include "run_tool.hpp"
#include "text/sjis_text.hpp"
#include "stream_helpers.hpp"
#include "io/console.hpp"
#include "run/process.hpp"

namespace {



using kit::testing::console;
using kit::testing::crlf;
using kit::testing::on_host;
using kit::testing::open_fd;
using kit::testing::same_bytes;
using kit::testing::temp_dir;
using kit::testing::user_shown;

// The value must match a whole spelling. Only letter case is forgiven, so "Utf-8" selects utf8,
// while "SJIS " with a trailing space and "SHIFTJIS" without a separator fall back to by_terminal,
// as null and the empty string do.
TEST(charset_setting_of, takes_each_spelling_in_any_case_and_ignores_the_rest)
{
    struct setting_case {
        const char *value;
        kit::charset_setting setting;
    };
    const setting_case cases[] = {
        {nullptr, kit::charset_setting::by_terminal},
        {"", kit::charset_setting::by_terminal},
        {"SJIS", kit::charset_setting::sjis},
        {"sjis", kit::charset_setting::sjis},
        {"SHIFT_JIS", kit::charset_setting::sjis},
        {"Shift_JIS", kit::charset_setting::sjis},
        {"SHIFT-JIS", kit::charset_setting::sjis},
        {"shift-jis", kit::charset_setting::sjis},
        {"CP932", kit::charset_setting::sjis},
        {"cp932", kit::charset_setting::sjis},
        {"UTF-8", kit::charset_setting::utf8},
        {"utf-8", kit::charset_setting::utf8},
        {"Utf-8", kit::charset_setting::utf8},
        {"UTF8", kit::charset_setting::utf8},
        {"utf8", kit::charset_setting::utf8},
        {"SJIS ", kit::charset_setting::by_terminal},
        {" UTF-8", kit::charset_setting::by_terminal},
        {"SHIFTJIS", kit::charset_setting::by_terminal},
        {"SHIFT JIS", kit::charset_setting::by_terminal},
        {"CP-932", kit::charset_setting::by_terminal},
        {"932", kit::charset_setting::by_terminal},
        {"UTF_8", kit::charset_setting::by_terminal},
        {"UTF-16", kit::charset_setting::by_terminal},
        {"UTF-8@x", kit::charset_setting::by_terminal},
        {"EUC-JP", kit::charset_setting::by_terminal},
    };
    for (const setting_case &c : cases) {
        // Names the value in a failure's output, since the expectation shows only the setting.
        // Null is spelled out to keep it apart from the empty string.
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(kit::charset_setting_of(c.value), c.setting);
    }
}

// ---- redirected console streams ----

struct redirected_case {
    const char *romkit_charset;  // nullptr: unset
    bool utf8;
};

// EUC-JP and the unset variable both leave the choice to the terminal, and a redirected stream is
// none, so it stays in Shift-JIS. Only an explicit UTF-8 converts it.
TEST(choose_console_charsets, converts_redirected_streams_only_when_asked)
{
    const redirected_case cases[] = {
        {nullptr, false}, {"SJIS", false}, {"UTF-8", true}, {"utf-8", true}, {"cp932", false}, {"EUC-JP", false}};
    for (const redirected_case &c : cases) {
        SCOPED_TRACE(c.romkit_charset ? c.romkit_charset : "(unset)");
        temp_dir dir;
        // The body needs a process of its own: it changes the environment and the global console
        // streams, and exit_process() ends whatever process calls it.
        auto r = kit::testing::run_in_child(dir, [&] {
            // A UTF-8 locale alone does not convert what is not a terminal.
            kit::testing::set_env("LC_ALL", "C.UTF-8");
            // The unset case passes nullopt explicitly, so that a ROMKIT_CHARSET in the
            // environment of the test run cannot decide the result.
            kit::testing::set_env("ROMKIT_CHARSET",
                                  c.romkit_charset ? std::optional<std::string>(c.romkit_charset) : std::nullopt);
            // Both variables have to be set before this call, which settles the charset of the two
            // streams.
            kit::init_console();
            // Each stream gets a different heading, so a text sent to the wrong stream or a stream
            // left unconverted shows up by itself.
            kit::std_out.print({kit::text::heading_usage});
            kit::std_err.print({kit::text::heading_caution});
            kit::exit_process(0);
        });
        EXPECT_EQ(r.status, 0);
        // Both forms end lines with CR LF. console() gives the expected text in Shift-JIS, crlf()
        // leaves it in the UTF-8 of this source.
        EXPECT_EQ(r.out, c.utf8 ? crlf("  【使い方】\n") : console("  【使い方】\n"));
        EXPECT_EQ(r.err, c.utf8 ? crlf("  【注意】\n") : console("  【注意】\n"));
    }
}

// ---- print() ----

struct print_case {
    const char *name;
    // Run once for each charset on a newly attached stream, so it must not depend on an earlier
    // call.
    std::function<void(kit::console &)> op;
    std::string sjis_form;  // as it is written today
    std::string utf8_form;  // with the kit's texts in UTF-8
    on_host host = on_host::every;
};

void PrintTo(const print_case &c, std::ostream *os) { *os << c.name; }

// For long_text: the heading is 11 bytes in Shift-JIS (2 blanks, 4 double-byte characters, LF), so
// 2 * buffer_size / 10 copies come to about 2.2 buffers. An n of zero or less gives an empty
// string.
std::string repeat(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// Has to stay above print_cases, whose initializers read it: objects in one file are initialized
// in the order of their definitions.
const std::string hyo = "\x95\x5C";  // 表 in Shift-JIS, its second byte "\"
// Longer than the stream's buffer, so that it is written out on the way.
const int many = 2 * static_cast<int>(kit::console::buffer_size) / 10;

// Plain strings count as the kit's own texts, and verbatim() marks the user's bytes. In the quoted
// line the bytes 82 A0 B1 stay as they are on a UTF-8 stream on POSIX, yet the LF after them still
// becomes CR LF.
const print_case print_cases[] = {
    {"kit_text",
     [](kit::console &s) { s.print({kit::text::heading_usage, kit::text::heading_function}); },
     console("  【使い方】\n  【機能】\n"),
     crlf("  【使い方】\n  【機能】\n")},
    // The user's bytes: as they are where names are bytes, read in the
    // ANSI code page where names are text in it (Windows).
    {"shift_jis_name",
     [](kit::console &s) { s.print({kit::verbatim(hyo + ".BIN"), kit::text::cannot_open_tail}); },
     hyo + ".BIN" + console(" がｵｰﾌﾟﾝできない\n"),
     user_shown(hyo + ".BIN", "表.BIN") + crlf(" がｵｰﾌﾟﾝできない\n")},
    // A UTF-8 name is a name on POSIX only; code page 932 has no reading
    // of its bytes.
    {"utf8_name",
     [](kit::console &s) { s.print({kit::verbatim("名前.BIN"), kit::text::cannot_open_tail}); },
     "名前.BIN" + console(" がｵｰﾌﾟﾝできない\n"),
     "名前.BIN" + crlf(" がｵｰﾌﾟﾝできない\n"),
     on_host::posix},
    {"quoted_line_keeps_its_bytes_and_gets_cr_lf",
     [](kit::console &s) { s.print({"data error = \"", kit::verbatim("S1\x82\xA0\xB1\n"), "\"\n"}); },
     "data error = \"S1\x82\xA0\xB1\r\n\"\r\n",
     "data error = \"" + user_shown("S1\x82\xA0\xB1", "S1あｱ") + "\r\n\"\r\n"},
    {"progress_and_numbers",
     [](kit::console &s) { s.print({"\r\t\r", kit::hex(0xBEEF, 4), " ", kit::decimal(-12)}); },
     "\r\t\rBEEF -12",
     "\r\t\rBEEF -12"},
    {"ascii_is_written_as_it_is",
     [](kit::console &s) { s.print_ascii("\r\t\r0100"); },
     "\r\t\r0100",
     "\r\t\r0100"},
    {"long_text",
     [](kit::console &s) { s.print({repeat(std::string(kit::text::heading_function), many)}); },
     console(repeat("  【機能】\n", many)),
     crlf(repeat("  【機能】\n", many))},
};

std::string printed(const print_case &c, bool utf8)
{
    temp_dir dir;
    kit::console s;
    s.attach(open_fd(dir / "out", O_WRONLY | O_CREAT | O_TRUNC));
    // Sets the charset directly, so neither the environment nor a terminal has a say in these
    // cases.
    s.set_kit_text_utf8(utf8);
    c.op(s);
    // The stream buffers its output, so it is closed before the file is read back.
    s.close();
    return dir.read("out");
}

class print_test : public ::testing::TestWithParam<print_case> {};

TEST_P(print_test, shift_jis_stream_writes_the_bytes_as_they_are)
{
    KIT_ONLY_ON(GetParam().host);
    EXPECT_TRUE(same_bytes(printed(GetParam(), false), GetParam().sjis_form));
}

TEST_P(print_test, utf8_stream_converts_only_the_kits_texts)
{
    KIT_ONLY_ON(GetParam().host);
    EXPECT_TRUE(same_bytes(printed(GetParam(), true), GetParam().utf8_form));
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(parts, print_test, ::testing::ValuesIn(print_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A plain TEST, since exit_with() ends the process and cannot run through printed(). It does not
// collide with the parameterized tests, whose suite is named parts/print_test.
TEST(print_test, exit_with_converts_the_message_but_not_the_name)
{
    temp_dir dir;
    auto r = kit::testing::run_in_child(dir, [&] {
        kit::init_console();
        // Comes after init_console(), which would otherwise make its own choice for the stream.
        kit::std_err.set_kit_text_utf8(true);
        kit::exit_with({kit::verbatim(hyo), kit::text::cannot_open_tail}, 1);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, user_shown(hyo, "表") + crlf(" がｵｰﾌﾟﾝできない\n"));
    EXPECT_EQ(r.out, "");
}

}  // namespace

/*
 * Runs tables of typed names and arguments through functions that split a name at its separators,
 * swap its extension, and tell an option from a path. Much of it rests on one rule: a backslash
 * byte (0x5C) right after a Shift-JIS lead byte is the second half of that character and separates
 * nothing. The usability tests pass the result of derived_name on to derived_name_usable, so they
 * judge the name after the extension has been swapped. A trace or a streamed value names the row
 * that failed.
 */
#include "text/file_names.hpp"

#include <gtest/gtest.h>

#include <string>

#include "run/arguments.hpp"
#include "host_only.hpp"
#include "host/sjis_lead.hpp"

namespace {

// The index expected from last_separator when nothing in the name separates, be it empty, plain,
// or holding 0x5C only as a trail byte.
constexpr std::size_t none = std::string::npos;

TEST(derived_name, replaces_from_the_last_dot_of_the_last_component)
{
    struct name_case {
        const char *typed;
        const char *ext;
        const char *derived;
    };
    // Only a dot after the last separator counts: "dir.v2/rom" keeps its dot and gains ".BIN",
    // while "ROM." gives up its empty extension. A leading dot counts too, so ".MOT" leaves just
    // ".BIN". In "\x95\x5C.D\\R.MOT" the first 0x5C is a trail byte, so the last component is
    // "R.MOT" and the earlier ".D" stays.
    const name_case cases[] = {
        {"A.MOT", ".BIN", "A.BIN"},
        {"ROM", ".BIN", "ROM.BIN"},
        {"ROM.X.MOT", ".BIN", "ROM.X.BIN"},
        {"fw-1.2.s19", ".BIN", "fw-1.2.BIN"},
        {"a.b.c", ".BIN", "a.b.BIN"},
        {"dir.v2/rom", ".BIN", "dir.v2/rom.BIN"},
        {"ROM.", ".BIN", "ROM.BIN"},
        {"a..b", ".ODD", "a..ODD"},
        {"V1.2\\ROM.MOT", ".BIN", "V1.2\\ROM.BIN"},
        {"A.B.C", ".EVN", "A.B.EVN"},
        {"OLD.DIR\\ROM.BIN", ".EVN", "OLD.DIR\\ROM.EVN"},
        {"fw-1.2/rom.s19", ".BIN", "fw-1.2/rom.BIN"},
        {"/srv/fw.v2/rom.s19", ".BIN", "/srv/fw.v2/rom.BIN"},
        {"/srv/fw.v2/rom", ".ODD", "/srv/fw.v2/rom.ODD"},
        {"dir/ROM", ".ODD", "dir/ROM.ODD"},
        {"./ROM.MOT", ".BIN", "./ROM.BIN"},
        {"../ROM", ".EVN", "../ROM.EVN"},
        {".MOT", ".BIN", ".BIN"},
        {"sub/.hidden", ".BIN", "sub/.BIN"},
        {"sub/.hidden.MOT", ".BIN", "sub/.hidden.BIN"},
        {"..MOT", ".BIN", "..BIN"},
        {"dir/", ".BIN", "dir/.BIN"},
        {"", ".BIN", ".BIN"},
        {"\x95\x5C.MOT", ".BIN", "\x95\x5C.BIN"},
        {"\x95\x5C.D\\R.MOT", ".BIN", "\x95\x5C.D\\R.BIN"},
        {"\x95\x5C.D\\R.X.MOT", ".BIN", "\x95\x5C.D\\R.X.BIN"},
        {"\xE8\xA9\xA6\xE9\xA8\x93/ROM.X", ".BIN", "\xE8\xA9\xA6\xE9\xA8\x93/ROM.BIN"},
    };
    for (const name_case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(kit::derived_name(c.typed, c.ext), c.derived);
    }
}

TEST(derived_name_usable, refuses_a_last_component_that_begins_with_a_dot)
{
    struct usable_case {
        const char *typed;
        bool usable;
    };
    // An empty base is what makes "" and "dir/" unusable: they turn into ".BIN" and "dir/.BIN".
    // The dots of "./" and "../" belong to the directory part and do no harm.
    const usable_case cases[] = {
        {".MOT", false},      {"dir/.hidden", false}, {"dir\\.X", false},
        {"", false},          {"dir/", false},        {"./ROM.MOT", true},
        {"../ROM.MOT", true}, {".\\ROM.MOT", true},   {"dir/ROM", true},
        {"ROM.MOT", true},    {"dir\\ROM", true},     {"\x95\x5C.MOT", true},
        {"ROM.X.MOT", true},  {"sub/.rom.s19", false}, {"..MOT", false},
    };
    for (const usable_case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(kit::derived_name_usable(kit::derived_name(c.typed, ".BIN")), c.usable);
    }
}

// A drive is no part of the last component where drives are real: Z:.MOT
// has the empty base of .MOT on Windows.  On POSIX Z: begins a name.
TEST(derived_name_usable, looks_past_a_drive_where_drives_are_real)
{
    constexpr bool windows = kit::testing::this_host == kit::testing::on_host::windows;
    struct drive_case {
        const char *typed;
        const char *derived;
        bool usable;
        // Byte offset of the last component: just past the last separator, or past the drive when
        // there is no separator and the host has drives.
        std::size_t last_start;
    };
    // A drive is one letter and a colon, so "AB:", "1:" and ":" start an ordinary name at offset 0
    // on either host. In "Z:\\.MOT" the separator at index 2 puts the start at 3 whatever the
    // host, and the leading dot makes the name unusable on both.
    const drive_case cases[] = {
        {"Z:.MOT", "Z:.BIN", !windows, windows ? 2u : 0u},
        {"z:.BIN", "z:.BIN", !windows, windows ? 2u : 0u},
        {"Z:", "Z:.BIN", !windows, windows ? 2u : 0u},
        {"Z:ROM.MOT", "Z:ROM.BIN", true, windows ? 2u : 0u},
        {"Z:\\.MOT", "Z:\\.BIN", false, 3},
        {"Z:SUB\\ROM.MOT", "Z:SUB\\ROM.BIN", true, 6},
        {"AB:.MOT", "AB:.BIN", true, 0},
        {"1:.MOT", "1:.BIN", true, 0},
        {":.MOT", ":.BIN", true, 0},
    };
    for (const drive_case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(kit::last_component_start(c.typed), c.last_start);
        EXPECT_EQ(kit::derived_name(c.typed, ".BIN"), c.derived);
        EXPECT_EQ(kit::derived_name_usable(kit::derived_name(c.typed, ".BIN")), c.usable);
    }
}

TEST(last_separator, skips_the_trail_byte_of_a_double_byte_character)
{
    struct sep_case {
        std::string name;
        std::size_t index;
    };
    // Whether a byte is a trail byte depends on how the bytes before it pair up. In 81 81 5C the
    // first two form one character, so the backslash at index 2 separates; in E0 5C FC 5C both
    // backslashes are trail bytes.
    const sep_case cases[] = {
        {"", none},
        {"ROM", none},
        {"a/b", 1},
        {"a\\b", 1},
        {"a/b\\c", 3},
        {"\x95\x5C", none},
        {"\x95\x5C\\X", 2},
        {"X\x95", none},         // a lead byte with nothing after it
        {"a/\x95", 1},
        {"\x81\x81\\", 2},       // a trail byte in the lead range starts nothing
        {"\xE0\x5C\xFC\x5C", none},
        {"\xB5\\", 1},           // half-width katakana is a single byte
        {"\x95/", 1},             // "/" is never a trail byte
        {"\xE8\xA9\xA6\xE9\xA8\x93/ROM.BIN", 6},  // UTF-8 試験/ROM.BIN
    };
    for (const sep_case &c : cases) {
        // Many of these bytes are no printable text by themselves; PrintToString shows such bytes
        // as escapes.
        SCOPED_TRACE(::testing::PrintToString(c.name));
        EXPECT_EQ(kit::last_separator(c.name), c.index);
    }
}

TEST(has_separator_after_first, tells_paths_from_options)
{
    struct option_case {
        const char *arg;
        bool path;
    };
    // The first byte is left out of the search, so "/10" and "\\x" hold no separator, while the
    // second slash of "//rom.mot" counts. In "/\x95\x5C" the last byte is a trail byte, so this is
    // no path.
    const option_case cases[] = {
        {"/dev/full", true}, {"/10", false},       {"/1000H", false},
        {"//rom.mot", true}, {"/", false},         {"/0x20", false},
        {"/-20", false},     {"/home\\me", true},  {"\\x", false},
        {"a/b", true},       {"/\x95\x5C", false},
    };
    for (const option_case &c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(kit::has_separator_after_first(c.arg), c.path);
    }
}

TEST(is_option_argument, takes_the_prefixes_but_not_absolute_names)
{
    struct option_case {
        const char *arg;
        const char *prefixes;
        bool option;
    };
    // A prefix counts only if the caller lists it, as the two ";10" rows show. A later separator
    // turns a "/" argument into a path, but "-dir/x" stays an option. A prefix alone is an option
    // as well.
    const option_case cases[] = {
        {"/10", "/-;", true},        {"-20", "/-;", true},        {";10", "/-;", true},
        {";10", "/-", false},        {"/", "/-", true},           {"-", "/-", true},
        {"/dev/full", "/-", false},  {"//rom.mot", "/-;", false}, {"-dir/x", "/-", true},
        {"ROM.MOT", "/-;", false},   {"", "/-;", false},
    };
    for (const option_case &c : cases) {
        SCOPED_TRACE(std::string(c.arg) + " with " + c.prefixes);
        EXPECT_EQ(kit::is_option_argument(c.arg, c.prefixes), c.option);
    }
}

TEST(host_path, turns_separating_backslashes_into_slashes)
{
    struct path_case {
        const char *typed;
        const char *host;
    };
    // Only a backslash that separates is changed. In 95 5C 5C 58 that is the third byte; in 93 5C
    // 58 the backslash completes the character begun by 0x93 and must stay, or the name would
    // change.
    const path_case cases[] = {
        {"V1.2\\ROM.MOT", "V1.2/ROM.MOT"},
        {"a\\b\\c", "a/b/c"},
        {"/dev/null", "/dev/null"},
        {"\x95\x5C.MOT", "\x95\x5C.MOT"},
        {"\x95\x5C\\X", "\x95\x5C/X"},
        {"\x93\\X", "\x93\\X"},
        {"\x93/X", "\x93/X"},
        {"", ""},
    };
    for (const path_case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(kit::host_path(c.typed), c.host);
    }
}

TEST(is_sjis_lead, covers_both_lead_ranges_only)
{
    // Both ends of the ranges 81 to 9F and E0 to FC; the table below holds the values just outside
    // them.
    const unsigned char leads[] = {0x81, 0x9F, 0xE0, 0xFC};
    const unsigned char others[] = {0x00, 0x5C, 0x80, 0xA0, 0xDF, 0xFD, 0xFF};
    for (unsigned char c : leads)
        EXPECT_TRUE(kit::is_sjis_lead(c)) << int(c);
    for (unsigned char c : others)
        EXPECT_FALSE(kit::is_sjis_lead(c)) << int(c);
}

}  // namespace

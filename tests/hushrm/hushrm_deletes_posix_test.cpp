// hushrm as a user runs it on POSIX: which entries of a known tree are
// gone afterwards, and that nothing at all is written, whatever the
// pattern.  The tree holds what only this host has: names that begin with
// "." (hidden here), the owner write bit, symbolic links, FIFOs, ":" in
// names, names in UTF-8 and lone lead bytes, and directories named like
// drives.  hushrm_deletes_windows_test.cpp is the Windows counterpart.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.hpp"

namespace {

using kit::testing::temp_dir;
using kit::testing::tool_result;

const std::string exe = HUSHRM_PATH;

// 表: its second byte is 0x5C.
const std::string hyo = "\x95\x5C";
// 試験 in UTF-8.
const std::string shiken = "\xE8\xA9\xA6\xE9\xA8\x93";
const std::string long_name = std::string(70, 'L') + ".BIN";

// Ordinary writable files of the working directory.
const std::vector<std::string> plain_files = {
    "ROM.BIN", "ROM.HEX", "ROM", "rom.bin", "A.B.C", "A.BIN", "[A].BIN", "AB.BIN", "Q",
    "-X", long_name, hyo + "A.BIN", "A:ROM"};

// Relative paths of everything below the directory, symbolic links not
// followed, directories included.
std::set<std::string> tree(const temp_dir &dir)
{
    std::set<std::string> paths;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir.path()))
        paths.insert(e.path().lexically_relative(dir.path()).generic_string());
    return paths;
}

void make_fixture(const temp_dir &dir)
{
    for (const std::string &name : plain_files)
        dir.write(name, "data " + name);
    dir.write("READONLY.BIN", "kept");
    ASSERT_EQ(chmod((dir / "READONLY.BIN").c_str(), 0444), 0);
    dir.write(".HIDDEN.BIN", "hidden");
    ASSERT_EQ(mkdir((dir / "SUB").c_str(), 0755), 0);
    dir.write("SUB/IN.BIN", "in");
    dir.write("SUB/ROM.BIN", "in");
    dir.write("SUB/X:Y.BIN", "colon");
    ASSERT_EQ(mkdir((dir / "DIR.BIN").c_str(), 0755), 0);
    ASSERT_EQ(symlink("ROM.HEX", (dir / "LINK.BIN").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "FIFO.BIN").c_str(), 0644), 0);
    // Two directories that a misread trail byte would confuse: 表 and the
    // lone lead byte.
    ASSERT_EQ(mkdir((dir / hyo).c_str(), 0755), 0);
    dir.write(hyo + "/T.BIN", "in hyo");
    ASSERT_EQ(mkdir((dir / "\x95").c_str(), 0755), 0);
    dir.write("\x95/T.BIN", "in lead");
    dir.write("\x95/A.BIN", "in lead");
    // A UTF-8 name whose last byte (0x93) is in the lead range.
    ASSERT_EQ(mkdir((dir / shiken).c_str(), 0755), 0);
    dir.write(shiken + "/ROM.BIN", "in shiken");
    dir.write(shiken + "/ROM.HEX", "in shiken");
    // Directories named like drives: a pattern without a separator must not
    // reach them, one with a separator names them.
    for (const char *decoy : {"A:", "a:", "A:SUB", "C:", "AB:", "x:y"}) {
        ASSERT_EQ(mkdir((dir / decoy).c_str(), 0755), 0);
        dir.write(std::string(decoy) + "/ROM", "decoy");
        dir.write(std::string(decoy) + "/ROM.BIN", "decoy");
    }
}

struct delete_case {
    const char *title;
    std::vector<std::string> args;  // "@" at the start stands for the directory's path
    std::vector<std::string> deleted;
};

void PrintTo(const delete_case &c, std::ostream *os)
{
    *os << c.title;
}

std::string with_path(const temp_dir &dir, const std::string &arg)
{
    return arg.starts_with("@") ? dir.path().string() + arg.substr(1) : arg;
}

std::string repeated(const std::string &piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

class hushrm_deletes : public ::testing::TestWithParam<delete_case> {};

TEST_P(hushrm_deletes, exactly_the_listed_entries_and_writes_nothing)
{
    const delete_case &c = GetParam();
    temp_dir dir;
    ASSERT_NO_FATAL_FAILURE(make_fixture(dir));
    std::set<std::string> expected = tree(dir);
    for (const std::string &gone : c.deleted)
        ASSERT_EQ(expected.erase(gone), 1u) << gone;
    std::vector<std::string> args;
    for (const std::string &a : c.args)
        args.push_back(with_path(dir, a));

    tool_result r = dir.run(exe, args);

    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree(dir), expected);
    EXPECT_EQ(dir.read("READONLY.BIN"), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    all, hushrm_deletes,
    ::testing::Values(
        delete_case{"all_names", {"*.*"}, plain_files},
        delete_case{"star", {"*"}, plain_files},
        delete_case{"extension", {"*.BIN"},
                    {"ROM.BIN", "A.BIN", "[A].BIN", "AB.BIN", long_name, hyo + "A.BIN"}},
        delete_case{"bare_name_too", {"ROM.*"}, {"ROM.BIN", "ROM.HEX", "ROM"}},
        delete_case{"plain_name", {"ROM"}, {"ROM"}},
        delete_case{"case_counts", {"rom.bin"}, {"rom.bin"}},
        delete_case{"one_byte", {"?"}, {"Q"}},
        delete_case{"question_marks", {"??.B?N"}, {"AB.BIN"}},
        delete_case{"bracket_literal", {"[A].BIN"}, {"[A].BIN"}},
        delete_case{"several_dots", {"A.*.C"}, {"A.B.C"}},
        delete_case{"directory_name", {"SUB"}, {}},
        delete_case{"directory_matching_extension", {"DIR.BIN"}, {}},
        delete_case{"read_only", {"READONLY.BIN"}, {}},
        delete_case{"hidden", {".HIDDEN.BIN"}, {}},
        delete_case{"hidden_by_wildcard", {".*"}, {}},
        delete_case{"symbolic_link", {"LINK.BIN"}, {}},
        delete_case{"fifo", {"FIFO.BIN"}, {}},
        delete_case{"slash_directory", {"SUB/*.BIN"}, {"SUB/IN.BIN", "SUB/ROM.BIN", "SUB/X:Y.BIN"}},
        delete_case{"backslash_directory", {"SUB\\*.BIN"},
                    {"SUB/IN.BIN", "SUB/ROM.BIN", "SUB/X:Y.BIN"}},
        delete_case{"slash_name", {"SUB/ROM.BIN"}, {"SUB/ROM.BIN"}},
        delete_case{"backslash_name", {"SUB\\ROM.BIN"}, {"SUB/ROM.BIN"}},
        delete_case{"mixed_separators", {".\\SUB/IN.*"}, {"SUB/IN.BIN"}},
        delete_case{"colon_after_separator", {"SUB/X:*"}, {"SUB/X:Y.BIN"}},
        delete_case{"sjis_directory_backslash", {hyo + "\\*.*"}, {hyo + "/T.BIN"}},
        delete_case{"sjis_directory_slash", {hyo + "/*.*"}, {hyo + "/T.BIN"}},
        delete_case{"sjis_name", {hyo + "*.*"}, {hyo + "A.BIN"}},
        // The backslash is the second byte of 表 here, not a way into the
        // directory named by the lead byte alone.
        delete_case{"lead_byte_takes_the_backslash", {"\x95\\A.*"}, {hyo + "A.BIN"}},
        // "/" is never a second byte: it separates after a lead-range byte.
        delete_case{"slash_after_lead_byte", {"\x95/T.BIN"}, {"\x95/T.BIN"}},
        delete_case{"utf8_directory", {shiken + "/ROM.BIN"}, {shiken + "/ROM.BIN"}},
        delete_case{"utf8_directory_wildcard", {shiken + "/*.*"},
                    {shiken + "/ROM.BIN", shiken + "/ROM.HEX"}},
        delete_case{"drive", {"A:*.*"}, {}},
        delete_case{"drive_lower_case_name", {"a:ROM"}, {}},
        delete_case{"drive_like_directory_backslash", {"A:SUB\\*.*"}, {"A:SUB/ROM", "A:SUB/ROM.BIN"}},
        delete_case{"drive_like_directory_slash", {"C:/ROM.BIN"}, {"C:/ROM.BIN"}},
        delete_case{"drive_like_directory_wildcard", {"A:/*.BIN"}, {"A:/ROM.BIN"}},
        delete_case{"drive_like_directory_case_counts", {"a:/*"}, {"a:/ROM", "a:/ROM.BIN"}},
        delete_case{"colon_inside_directory_name", {"x:y\\*"}, {"x:y/ROM", "x:y/ROM.BIN"}},
        delete_case{"colon_without_separator", {"AB:*.*"}, {}},
        delete_case{"longer_drive_like_directory", {"AB:/*"}, {"AB:/ROM", "AB:/ROM.BIN"}},
        // A:ROM is a name here, reached only through a directory part.
        delete_case{"drive_and_name", {"A:ROM"}, {}},
        delete_case{"colon_in_name_behind_dot_slash", {"./A:ROM"}, {"A:ROM"}},
        delete_case{"colon_in_name_by_wildcard", {"./A:*"}, {"A:ROM"}},
        delete_case{"missing_directory", {"NOSUCH/*.*"}, {}},
        delete_case{"missing_directory_backslash", {"NOSUCH\\ROM.BIN"}, {}},
        delete_case{"file_as_directory", {"ROM/*.*"}, {}},
        delete_case{"empty_argument", {""}, {}},
        delete_case{"empty_last_component", {"SUB/"}, {}},
        delete_case{"root_with_empty_name", {"/"}, {}},
        delete_case{"in_order", {"ROM.*", "ROM.BIN", "*.HEX", "ROM"}, {"ROM.BIN", "ROM.HEX", "ROM"}},
        delete_case{"after_a_failing_one", {"NOSUCH/*", "", "A:*", "Q"}, {"Q"}},
        delete_case{"dash_is_a_pattern", {"-X"}, {"-X"}},
        delete_case{"dash_wildcard", {"-*"}, {"-X"}},
        delete_case{"slash_is_a_pattern", {"@/SUB/*.BIN"},
                    {"SUB/IN.BIN", "SUB/ROM.BIN", "SUB/X:Y.BIN"}},
        delete_case{"long_name", {long_name}, {long_name}},
        delete_case{"long_directory_part", {repeated("./", 40) + "SUB\\ROM.BIN"}, {"SUB/ROM.BIN"}},
        delete_case{"pattern_over_63_bytes", {"*" + long_name.substr(10)}, {long_name}}),
    [](const ::testing::TestParamInfo<delete_case> &info) { return std::string(info.param.title); });

}  // namespace

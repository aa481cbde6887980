// hushrm as a user runs it on Windows: which entries of a known tree are
// gone afterwards, and that nothing at all is written, whatever the
// pattern.  The tree holds what this host has instead of POSIX's (see
// hushrm_deletes_posix_test.cpp): hidden and system attributes, the
// read-only attribute, a leading "." as an ordinary name, letters that
// match either case, and drive letters that name real drives.  The tests
// run with the ANSI code page 932, so Shift-JIS names are names.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.hpp"

namespace {

using kit::testing::run_options;
using kit::testing::temp_dir;
using kit::testing::tool_result;

const std::string exe = HUSHRM_PATH;

// 表: its second byte is 0x5C.
const std::string hyo = "\x95\x5C";
const std::string long_name = std::string(70, 'L') + ".BIN";

// Ordinary writable files of the working directory.  ".DOT.BIN" is no
// hidden name here.
const std::vector<std::string> plain_files = {"ROM.BIN", "ROM.HEX", "ROM",     "lower.bin", "A.B.C",  "A.BIN",
                                              "[A].BIN", "AB.BIN",  "Q",       "-X",        ".DOT.BIN", long_name,
                                              hyo + "A.BIN"};

// Relative paths of everything below the directory, "/" between the
// parts, as the host's own listing gives the names.
void walk(const std::string &path, const std::string &relative, std::set<std::string> &paths)
{
    WIN32_FIND_DATAA e;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &e);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = e.cFileName;
        if (name == "." || name == "..")
            continue;
        paths.insert(relative + name);
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            walk(path + "\\" + name, relative + name + "/", paths);
    } while (FindNextFileA(find, &e));
    FindClose(find);
}

std::set<std::string> tree(const temp_dir &dir)
{
    std::set<std::string> paths;
    walk(dir.path().string(), "", paths);
    return paths;
}

void add_attribute(const temp_dir &dir, const std::string &name, DWORD attribute)
{
    const std::string path = dir / name;
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), GetFileAttributesA(path.c_str()) | attribute)) << name;
}

void make_directory(const temp_dir &dir, const std::string &name)
{
    ASSERT_TRUE(CreateDirectoryA((dir / name).c_str(), nullptr)) << name;
}

void make_fixture(const temp_dir &dir)
{
    for (const std::string &name : plain_files)
        dir.write(name, "data " + name);
    dir.write("READONLY.BIN", "kept");
    ASSERT_TRUE(kit::testing::make_read_only(dir / "READONLY.BIN"));
    dir.write("HIDDEN.BIN", "hidden");
    add_attribute(dir, "HIDDEN.BIN", FILE_ATTRIBUTE_HIDDEN);
    dir.write("SYSTEM.BIN", "system");
    add_attribute(dir, "SYSTEM.BIN", FILE_ATTRIBUTE_SYSTEM);
    make_directory(dir, "SUB");
    dir.write("SUB/IN.BIN", "in");
    dir.write("SUB/ROM.BIN", "in");
    make_directory(dir, "DIR.BIN");
    // A directory whose name ends in the byte 0x5C of 表.
    make_directory(dir, hyo);
    dir.write(hyo + "\\T.BIN", "in hyo");
}

// The drive of the directory, and, under wine, its path on drive Z:, which
// wine maps to the root of the build machine.
std::string drive_of(const temp_dir &dir)
{
    return dir.path().string().substr(0, 2);
}

std::string on_drive_z(const temp_dir &dir)
{
    using unix_name_fn = char *(__cdecl *)(const wchar_t *);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto unix_name = reinterpret_cast<unix_name_fn>(
        reinterpret_cast<void *>(kernel ? GetProcAddress(kernel, "wine_get_unix_file_name") : nullptr));
    if (!unix_name)
        return "";
    const std::wstring wide(dir.path().wstring());
    char *name = unix_name(wide.c_str());
    if (!name)
        return "";
    std::string z = std::string("Z:") + name;
    HeapFree(GetProcessHeap(), 0, name);
    for (char &c : z)
        if (c == '/')
            c = '\\';
    return z;
}

struct delete_case {
    const char *title;
    // "@" at the start stands for the directory's full path, "@D" for its
    // drive ("C:"), "@Z" for its path on drive Z:.
    std::vector<std::string> args;
    std::vector<std::string> deleted;
};

void PrintTo(const delete_case &c, std::ostream *os)
{
    *os << c.title;
}

std::string with_path(const temp_dir &dir, const std::string &arg)
{
    if (arg.starts_with("@Z"))
        return on_drive_z(dir) + arg.substr(2);
    if (arg.starts_with("@D"))
        return drive_of(dir) + arg.substr(2);
    if (arg.starts_with("@"))
        return dir.path().string() + arg.substr(1);
    return arg;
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
    for (const std::string &a : c.args)
        if (a.starts_with("@Z") && on_drive_z(dir).empty())
            GTEST_SKIP() << "drive Z: is the build machine's root only under wine";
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
        // Either case: *.BIN takes lower.bin, *.bin takes ROM.BIN.
        delete_case{"extension", {"*.BIN"},
                    {"ROM.BIN", "lower.bin", "A.BIN", "[A].BIN", "AB.BIN", ".DOT.BIN", long_name, hyo + "A.BIN"}},
        delete_case{"extension_lower_case", {"*.bin"},
                    {"ROM.BIN", "lower.bin", "A.BIN", "[A].BIN", "AB.BIN", ".DOT.BIN", long_name, hyo + "A.BIN"}},
        delete_case{"bare_name_too", {"ROM.*"}, {"ROM.BIN", "ROM.HEX", "ROM"}},
        delete_case{"case_does_not_count", {"rom.bin", "LOWER.BIN"}, {"ROM.BIN", "lower.bin"}},
        delete_case{"plain_name", {"ROM"}, {"ROM"}},
        delete_case{"one_byte", {"?"}, {"Q"}},
        delete_case{"question_marks", {"??.B?N"}, {"AB.BIN"}},
        delete_case{"bracket_literal", {"[A].BIN"}, {"[A].BIN"}},
        delete_case{"several_dots", {"A.*.C"}, {"A.B.C"}},
        delete_case{"leading_dot_is_a_name", {".*"}, {".DOT.BIN"}},
        delete_case{"directory_name", {"SUB"}, {}},
        delete_case{"directory_matching_extension", {"DIR.BIN"}, {}},
        delete_case{"read_only_attribute", {"READONLY.BIN"}, {}},
        delete_case{"hidden_attribute", {"HIDDEN.BIN"}, {}},
        delete_case{"system_attribute", {"SYSTEM.BIN"}, {}},
        delete_case{"hidden_and_system_by_wildcard", {"H*.*", "S*"}, {}},
        delete_case{"slash_directory", {"SUB/*.BIN"}, {"SUB/IN.BIN", "SUB/ROM.BIN"}},
        delete_case{"backslash_directory", {"SUB\\*.BIN"}, {"SUB/IN.BIN", "SUB/ROM.BIN"}},
        delete_case{"directory_in_other_case", {"sub\\in.*"}, {"SUB/IN.BIN"}},
        delete_case{"mixed_separators", {".\\SUB/IN.*"}, {"SUB/IN.BIN"}},
        delete_case{"sjis_directory_backslash", {hyo + "\\*.*"}, {hyo + "/T.BIN"}},
        delete_case{"sjis_name", {hyo + "*.*"}, {hyo + "A.BIN"}},
        // The backslash is the second byte of 表, as the code page reads it.
        delete_case{"lead_byte_takes_the_backslash", {"\x95\\A.*"}, {hyo + "A.BIN"}},
        // Drives are real here: the directory by its drive and full path,
        // the current directory of its drive, and, under wine, its path on
        // drive Z:, which is the build machine's root.
        delete_case{"drive_and_full_path", {"@\\*.HEX", "@/SUB/*.*"}, {"ROM.HEX", "SUB/IN.BIN", "SUB/ROM.BIN"}},
        delete_case{"drive_without_path", {"@DROM.*"}, {"ROM.BIN", "ROM.HEX", "ROM"}},
        delete_case{"drive_z", {"@Z\\A*.*", "@Z\\SUB\\IN.BIN"}, {"A.B.C", "A.BIN", "AB.BIN", "SUB/IN.BIN"}},
        delete_case{"drive_that_does_not_exist", {"B:*.*", "B:\\*.*"}, {}},
        delete_case{"colon_without_drive_letter", {"AB:*.*", ":ROM"}, {}},
        delete_case{"missing_directory", {"NOSUCH/*.*"}, {}},
        delete_case{"file_as_directory", {"ROM/*.*"}, {}},
        delete_case{"empty_argument", {""}, {}},
        delete_case{"empty_last_component", {"SUB/"}, {}},
        delete_case{"in_order", {"ROM.*", "ROM.BIN", "*.HEX", "ROM"}, {"ROM.BIN", "ROM.HEX", "ROM"}},
        delete_case{"after_a_failing_one", {"NOSUCH/*", "", "B:*", "Q"}, {"Q"}},
        delete_case{"dash_is_a_pattern", {"-X"}, {"-X"}},
        delete_case{"slash_is_a_pattern", {"@/SUB/*.BIN"}, {"SUB/IN.BIN", "SUB/ROM.BIN"}},
        delete_case{"long_name", {long_name}, {long_name}},
        delete_case{"long_directory_part", {repeated(".\\", 40) + "SUB/ROM.BIN"}, {"SUB/ROM.BIN"}},
        delete_case{"pattern_over_63_bytes", {"*" + long_name.substr(10)}, {long_name}}),
    [](const ::testing::TestParamInfo<delete_case> &info) { return std::string(info.param.title); });

// ---- names that the ANSI code page cannot hold ----

// A name of the directory given in UTF-8, as the wide calls take it: É and
// Ö, which code page 932 lacks, beside the E and O that the C runtime's
// best fit makes of them.
std::wstring wide_path(const temp_dir &dir, const std::string &utf8_name)
{
    const std::string ansi_dir = dir.path().string() + "\\";
    std::wstring w(ansi_dir.size() + utf8_name.size(), L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, ansi_dir.data(), static_cast<int>(ansi_dir.size()), w.data(),
                                static_cast<int>(w.size()));
    n += MultiByteToWideChar(CP_UTF8, 0, utf8_name.data(), static_cast<int>(utf8_name.size()), w.data() + n,
                             static_cast<int>(w.size()) - n);
    w.resize(static_cast<std::size_t>(n));
    for (wchar_t &c : w)
        if (c == L'/')
            c = L'\\';
    return w;
}

const std::vector<std::string> wide_files = {"E.BIN", "É.BIN", "A.BIN", "試験.BIN", "E/IN.BIN", "É/IN.BIN"};

void make_wide_fixture(const temp_dir &dir)
{
    for (const char *name : {"E", "É"})
        ASSERT_TRUE(CreateDirectoryW(wide_path(dir, name).c_str(), nullptr)) << name;
    for (const std::string &name : wide_files) {
        HANDLE h = CreateFileW(wide_path(dir, name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        CloseHandle(h);
    }
}

std::set<std::string> wide_files_left(const temp_dir &dir)
{
    std::set<std::string> left;
    for (const std::string &name : wide_files)
        if (GetFileAttributesW(wide_path(dir, name).c_str()) != INVALID_FILE_ATTRIBUTES)
            left.insert(name);
    return left;
}

class hushrm_lacking_names : public ::testing::TestWithParam<delete_case> {};

// The patterns reach hushrm as a wide command line.  One that the code
// page cannot hold matches nothing: neither the file it names, which the
// kit has no name for, nor the one its look-alike would name.  A listed
// name that the code page cannot hold is never matched either.
TEST_P(hushrm_lacking_names, delete_nothing_in_their_stead)
{
    const delete_case &c = GetParam();
    temp_dir dir;
    ASSERT_NO_FATAL_FAILURE(make_wide_fixture(dir));
    std::set<std::string> expected(wide_files.begin(), wide_files.end());
    for (const std::string &gone : c.deleted)
        ASSERT_EQ(expected.erase(gone), 1u) << gone;
    run_options opts;
    opts.utf8_arguments = true;

    tool_result r = dir.run(exe, c.args, opts);

    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(wide_files_left(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(
    all, hushrm_lacking_names,
    ::testing::Values(
        delete_case{"lacking_name", {"É.BIN"}, {}},
        delete_case{"lacking_name_with_wildcards", {"É*.*"}, {}},
        delete_case{"lacking_directory", {"É\\*.*", "É/IN.BIN"}, {}},
        delete_case{"later_patterns_still_delete", {"É.BIN", "A.BIN"}, {"A.BIN"}},
        delete_case{"names_the_code_page_holds", {"試験.BIN", "E\\IN.BIN"}, {"試験.BIN", "E/IN.BIN"}},
        delete_case{"wildcards_pass_over_lacking_names", {"?.BIN", "*.BIN"}, {"E.BIN", "A.BIN", "試験.BIN"}}),
    [](const ::testing::TestParamInfo<delete_case> &info) { return std::string(info.param.title); });

}  // namespace

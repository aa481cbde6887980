// hushrm as a user runs it: which entries of a known tree are gone
// afterwards, and that nothing at all is written, whatever the pattern.
// Each host's tree holds what only that host has.  On POSIX: names that
// begin with "." (hidden there), the owner write bit, symbolic links,
// FIFOs, ":" in names, names in UTF-8 and lone lead bytes, and
// directories named like drives.  On Windows: hidden and system
// attributes, the read-only attribute, a leading "." as an ordinary name,
// letters that match either case, and drive letters that name real
// drives; the tests run there with the ANSI code page 932, so Shift-JIS
// names are names.  One table holds what each host deletes.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#endif

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host_only.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::on_host;
using kit::testing::temp_dir;
using kit::testing::tool_result;

const std::string exe = HUSHRM_PATH;

// 表: its second byte is 0x5C.
const std::string hyo = "\x95\x5C";
// 試験 in UTF-8.
const std::string shiken = "\xE8\xA9\xA6\xE9\xA8\x93";
const std::string long_name = std::string(70, 'L') + ".BIN";

// Ordinary writable files of the working directory, on each host.
// ".DOT.BIN" is no hidden name on Windows; "A:ROM" is a name on POSIX only.
const std::vector<std::string> posix_plain_files = {
    "ROM.BIN", "ROM.HEX", "ROM", "rom.bin", "A.B.C", "A.BIN", "[A].BIN", "AB.BIN", "Q",
    "-X", long_name, hyo + "A.BIN", "A:ROM"};
const std::vector<std::string> windows_plain_files = {
    "ROM.BIN", "ROM.HEX", "ROM", "lower.bin", "A.B.C", "A.BIN", "[A].BIN", "AB.BIN", "Q",
    "-X", ".DOT.BIN", long_name, hyo + "A.BIN"};

#ifdef _WIN32

const std::vector<std::string> &plain_files = windows_plain_files;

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

// "@" at the start stands for the directory's full path, "@D" for its
// drive ("C:"), "@Z" for its path on drive Z:.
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

bool reachable(const temp_dir &dir, const std::string &arg)
{
    return !arg.starts_with("@Z") || !on_drive_z(dir).empty();
}

#else

const std::vector<std::string> &plain_files = posix_plain_files;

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

// "@" at the start stands for the directory's path.
std::string with_path(const temp_dir &dir, const std::string &arg)
{
    return arg.starts_with("@") ? dir.path().string() + arg.substr(1) : arg;
}

bool reachable(const temp_dir &, const std::string &)
{
    return true;
}

#endif

// What a row's patterns delete on one host, as relative paths with "/".
// A host's own patterns stand in for the row's where the two differ.
struct host_deletes {
    bool applies = false;
    std::vector<std::string> deleted;
    std::vector<std::string> own_args;
};

host_deletes deletes(std::vector<std::string> deleted)
{
    return {true, std::move(deleted), {}};
}

host_deletes deletes_given(std::vector<std::string> own_args, std::vector<std::string> deleted)
{
    return {true, std::move(deleted), std::move(own_args)};
}

// The host has no such case: its tree lacks what the row is about.
const host_deletes no_case;

struct delete_case {
    const char *title;
    std::vector<std::string> args;
    host_deletes posix;
    host_deletes windows;

    on_host host() const
    {
        if (posix.applies && windows.applies)
            return on_host::every;
        return posix.applies ? on_host::posix : on_host::windows;
    }
    const host_deletes &here() const { return kit::testing::this_host == on_host::posix ? posix : windows; }
    const std::vector<std::string> &args_here() const { return here().own_args.empty() ? args : here().own_args; }
};

void PrintTo(const delete_case &c, std::ostream *os)
{
    *os << c.title;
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
    KIT_ONLY_ON(c.host());
    temp_dir dir;
    for (const std::string &a : c.args_here())
        if (!reachable(dir, a))
            GTEST_SKIP() << "drive Z: is the build machine's root only under wine";
    ASSERT_NO_FATAL_FAILURE(make_fixture(dir));
    std::set<std::string> expected = tree(dir);
    for (const std::string &gone : c.here().deleted)
        ASSERT_EQ(expected.erase(gone), 1u) << gone;
    std::vector<std::string> args;
    for (const std::string &a : c.args_here())
        args.push_back(with_path(dir, a));

    tool_result r = dir.run(exe, args);

    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree(dir), expected);
    EXPECT_EQ(dir.read("READONLY.BIN"), "kept");
}

const std::vector<std::string> sub_bins_posix = {"SUB/IN.BIN", "SUB/ROM.BIN", "SUB/X:Y.BIN"};
const std::vector<std::string> sub_bins_windows = {"SUB/IN.BIN", "SUB/ROM.BIN"};

INSTANTIATE_TEST_SUITE_P(
    all, hushrm_deletes,
    ::testing::Values(
        // Rows of both hosts: title, patterns, what POSIX deletes, what
        // Windows deletes.
        delete_case{"all_names", {"*.*"}, deletes(posix_plain_files), deletes(windows_plain_files)},
        delete_case{"star", {"*"}, deletes(posix_plain_files), deletes(windows_plain_files)},
        // Case counts on POSIX; on Windows *.BIN takes lower.bin too.
        delete_case{"extension", {"*.BIN"},
                    deletes({"ROM.BIN", "A.BIN", "[A].BIN", "AB.BIN", long_name, hyo + "A.BIN"}),
                    deletes({"ROM.BIN", "lower.bin", "A.BIN", "[A].BIN", "AB.BIN", ".DOT.BIN", long_name,
                             hyo + "A.BIN"})},
        delete_case{"bare_name_too", {"ROM.*"}, deletes({"ROM.BIN", "ROM.HEX", "ROM"}),
                    deletes({"ROM.BIN", "ROM.HEX", "ROM"})},
        delete_case{"plain_name", {"ROM"}, deletes({"ROM"}), deletes({"ROM"})},
        delete_case{"one_byte", {"?"}, deletes({"Q"}), deletes({"Q"})},
        delete_case{"question_marks", {"??.B?N"}, deletes({"AB.BIN"}), deletes({"AB.BIN"})},
        delete_case{"bracket_literal", {"[A].BIN"}, deletes({"[A].BIN"}), deletes({"[A].BIN"})},
        delete_case{"several_dots", {"A.*.C"}, deletes({"A.B.C"}), deletes({"A.B.C"})},
        delete_case{"directory_name", {"SUB"}, deletes({}), deletes({})},
        delete_case{"directory_matching_extension", {"DIR.BIN"}, deletes({}), deletes({})},
        delete_case{"slash_directory", {"SUB/*.BIN"}, deletes(sub_bins_posix), deletes(sub_bins_windows)},
        delete_case{"backslash_directory", {"SUB\\*.BIN"}, deletes(sub_bins_posix), deletes(sub_bins_windows)},
        delete_case{"mixed_separators", {".\\SUB/IN.*"}, deletes({"SUB/IN.BIN"}), deletes({"SUB/IN.BIN"})},
        delete_case{"sjis_directory_backslash", {hyo + "\\*.*"}, deletes({hyo + "/T.BIN"}),
                    deletes({hyo + "/T.BIN"})},
        delete_case{"sjis_name", {hyo + "*.*"}, deletes({hyo + "A.BIN"}), deletes({hyo + "A.BIN"})},
        // The backslash is the second byte of 表, not a way into the
        // directory named by the lead byte alone (which only POSIX's tree
        // holds).
        delete_case{"lead_byte_takes_the_backslash", {"\x95\\A.*"}, deletes({hyo + "A.BIN"}),
                    deletes({hyo + "A.BIN"})},
        delete_case{"missing_directory", {"NOSUCH/*.*"}, deletes({}), deletes({})},
        delete_case{"file_as_directory", {"ROM/*.*"}, deletes({}), deletes({})},
        delete_case{"empty_argument", {""}, deletes({}), deletes({})},
        delete_case{"empty_last_component", {"SUB/"}, deletes({}), deletes({})},
        delete_case{"in_order", {"ROM.*", "ROM.BIN", "*.HEX", "ROM"}, deletes({"ROM.BIN", "ROM.HEX", "ROM"}),
                    deletes({"ROM.BIN", "ROM.HEX", "ROM"})},
        // Each host fails on a drive its own way: a drive-like name on
        // POSIX, a drive that does not exist on Windows.
        delete_case{"after_a_failing_one", {},
                    deletes_given({"NOSUCH/*", "", "A:*", "Q"}, {"Q"}),
                    deletes_given({"NOSUCH/*", "", "B:*", "Q"}, {"Q"})},
        delete_case{"dash_is_a_pattern", {"-X"}, deletes({"-X"}), deletes({"-X"})},
        delete_case{"slash_is_a_pattern", {"@/SUB/*.BIN"}, deletes(sub_bins_posix), deletes(sub_bins_windows)},
        delete_case{"long_name", {long_name}, deletes({long_name}), deletes({long_name})},
        delete_case{"long_directory_part", {},
                    deletes_given({repeated("./", 40) + "SUB\\ROM.BIN"}, {"SUB/ROM.BIN"}),
                    deletes_given({repeated(".\\", 40) + "SUB/ROM.BIN"}, {"SUB/ROM.BIN"})},
        delete_case{"pattern_over_63_bytes", {"*" + long_name.substr(10)}, deletes({long_name}),
                    deletes({long_name})},

        // Rows of POSIX's tree: case, hidden names, the write bit, links,
        // FIFOs, UTF-8 and lone lead bytes, ":" in names and drive-like
        // directories.
        delete_case{"case_counts", {"rom.bin"}, deletes({"rom.bin"}), no_case},
        delete_case{"read_only", {"READONLY.BIN"}, deletes({}), no_case},
        delete_case{"hidden", {".HIDDEN.BIN"}, deletes({}), no_case},
        delete_case{"hidden_by_wildcard", {".*"}, deletes({}), no_case},
        delete_case{"symbolic_link", {"LINK.BIN"}, deletes({}), no_case},
        delete_case{"fifo", {"FIFO.BIN"}, deletes({}), no_case},
        delete_case{"slash_name", {"SUB/ROM.BIN"}, deletes({"SUB/ROM.BIN"}), no_case},
        delete_case{"backslash_name", {"SUB\\ROM.BIN"}, deletes({"SUB/ROM.BIN"}), no_case},
        delete_case{"colon_after_separator", {"SUB/X:*"}, deletes({"SUB/X:Y.BIN"}), no_case},
        delete_case{"sjis_directory_slash", {hyo + "/*.*"}, deletes({hyo + "/T.BIN"}), no_case},
        // "/" is never a second byte: it separates after a lead-range byte.
        delete_case{"slash_after_lead_byte", {"\x95/T.BIN"}, deletes({"\x95/T.BIN"}), no_case},
        delete_case{"utf8_directory", {shiken + "/ROM.BIN"}, deletes({shiken + "/ROM.BIN"}), no_case},
        delete_case{"utf8_directory_wildcard", {shiken + "/*.*"}, deletes({shiken + "/ROM.BIN", shiken + "/ROM.HEX"}),
                    no_case},
        delete_case{"drive", {"A:*.*"}, deletes({}), no_case},
        delete_case{"drive_lower_case_name", {"a:ROM"}, deletes({}), no_case},
        delete_case{"drive_like_directory_backslash", {"A:SUB\\*.*"}, deletes({"A:SUB/ROM", "A:SUB/ROM.BIN"}),
                    no_case},
        delete_case{"drive_like_directory_slash", {"C:/ROM.BIN"}, deletes({"C:/ROM.BIN"}), no_case},
        delete_case{"drive_like_directory_wildcard", {"A:/*.BIN"}, deletes({"A:/ROM.BIN"}), no_case},
        delete_case{"drive_like_directory_case_counts", {"a:/*"}, deletes({"a:/ROM", "a:/ROM.BIN"}), no_case},
        delete_case{"colon_inside_directory_name", {"x:y\\*"}, deletes({"x:y/ROM", "x:y/ROM.BIN"}), no_case},
        delete_case{"colon_without_separator", {"AB:*.*"}, deletes({}), no_case},
        delete_case{"longer_drive_like_directory", {"AB:/*"}, deletes({"AB:/ROM", "AB:/ROM.BIN"}), no_case},
        // A:ROM is a name here, reached only through a directory part.
        delete_case{"drive_and_name", {"A:ROM"}, deletes({}), no_case},
        delete_case{"colon_in_name_behind_dot_slash", {"./A:ROM"}, deletes({"A:ROM"}), no_case},
        delete_case{"colon_in_name_by_wildcard", {"./A:*"}, deletes({"A:ROM"}), no_case},
        delete_case{"missing_directory_backslash", {"NOSUCH\\ROM.BIN"}, deletes({}), no_case},
        delete_case{"root_with_empty_name", {"/"}, deletes({}), no_case},
        delete_case{"dash_wildcard", {"-*"}, deletes({"-X"}), no_case},

        // Rows of Windows's tree: either case, a leading "." as a name,
        // the attributes, and real drives.
        delete_case{"extension_lower_case", {"*.bin"}, no_case,
                    deletes({"ROM.BIN", "lower.bin", "A.BIN", "[A].BIN", "AB.BIN", ".DOT.BIN", long_name,
                             hyo + "A.BIN"})},
        delete_case{"case_does_not_count", {"rom.bin", "LOWER.BIN"}, no_case, deletes({"ROM.BIN", "lower.bin"})},
        delete_case{"leading_dot_is_a_name", {".*"}, no_case, deletes({".DOT.BIN"})},
        delete_case{"read_only_attribute", {"READONLY.BIN"}, no_case, deletes({})},
        delete_case{"hidden_attribute", {"HIDDEN.BIN"}, no_case, deletes({})},
        delete_case{"system_attribute", {"SYSTEM.BIN"}, no_case, deletes({})},
        delete_case{"hidden_and_system_by_wildcard", {"H*.*", "S*"}, no_case, deletes({})},
        delete_case{"directory_in_other_case", {"sub\\in.*"}, no_case, deletes({"SUB/IN.BIN"})},
        // Drives are real here: the directory by its drive and full path,
        // the current directory of its drive, and, under wine, its path on
        // drive Z:, which is the build machine's root.
        delete_case{"drive_and_full_path", {"@\\*.HEX", "@/SUB/*.*"}, no_case,
                    deletes({"ROM.HEX", "SUB/IN.BIN", "SUB/ROM.BIN"})},
        delete_case{"drive_without_path", {"@DROM.*"}, no_case, deletes({"ROM.BIN", "ROM.HEX", "ROM"})},
        delete_case{"drive_z", {"@Z\\A*.*", "@Z\\SUB\\IN.BIN"}, no_case,
                    deletes({"A.B.C", "A.BIN", "AB.BIN", "SUB/IN.BIN"})},
        delete_case{"drive_that_does_not_exist", {"B:*.*", "B:\\*.*"}, no_case, deletes({})},
        delete_case{"colon_without_drive_letter", {"AB:*.*", ":ROM"}, no_case, deletes({})}),
    [](const ::testing::TestParamInfo<delete_case> &info) { return std::string(info.param.title); });

#ifdef _WIN32

// ---- names that the ANSI code page cannot hold ----
// Windows alone takes its command line as wide characters; POSIX's are
// the bytes given.

using kit::testing::run_options;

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

struct lacking_case {
    const char *title;
    std::vector<std::string> args;
    std::vector<std::string> deleted;
};

void PrintTo(const lacking_case &c, std::ostream *os)
{
    *os << c.title;
}

class hushrm_lacking_names : public ::testing::TestWithParam<lacking_case> {};

// The patterns reach hushrm as a wide command line.  One that the code
// page cannot hold matches nothing: neither the file it names, which the
// kit has no name for, nor the one its look-alike would name.  A listed
// name that the code page cannot hold is never matched either.
TEST_P(hushrm_lacking_names, delete_nothing_in_their_stead)
{
    const lacking_case &c = GetParam();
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
        lacking_case{"lacking_name", {"É.BIN"}, {}},
        lacking_case{"lacking_name_with_wildcards", {"É*.*"}, {}},
        lacking_case{"lacking_directory", {"É\\*.*", "É/IN.BIN"}, {}},
        lacking_case{"later_patterns_still_delete", {"É.BIN", "A.BIN"}, {"A.BIN"}},
        lacking_case{"names_the_code_page_holds", {"試験.BIN", "E\\IN.BIN"}, {"試験.BIN", "E/IN.BIN"}},
        lacking_case{"wildcards_pass_over_lacking_names", {"?.BIN", "*.BIN"}, {"E.BIN", "A.BIN", "試験.BIN"}}),
    [](const ::testing::TestParamInfo<lacking_case> &info) { return std::string(info.param.title); });

#endif

}  // namespace

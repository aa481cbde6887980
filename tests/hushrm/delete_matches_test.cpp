#include "hushrm/delete_matches.hpp"
#include "text/file_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "host_only.hpp"
#include "run_tool.hpp"

namespace {

TEST(directory_prefix_length, ends_after_the_last_separator_else_the_last_colon)
{
    struct prefix_case {
        std::string pattern;
        std::size_t length;
    };
    // Lengths count bytes and include the separator or colon itself. In 95 5C 5C the first two
    // bytes are one character, so the separator is the third byte and the length is 3. In SUB/X:Y
    // the separator wins over the later colon, giving 4.
    const prefix_case cases[] = {
        {"", 0},
        {"*.*", 0},
        {"SUB\\*.*", 4},
        {"SUB/*.*", 4},
        {"A\\B/C\\D.*", 6},
        {"A/B\\C", 4},
        {"/", 1},
        {"/ROM", 1},
        {"-X", 0},
        {"A:*.*", 2},
        {"A:SUB\\*.*", 6},
        {"AB:CD:E", 6},
        {"SUB/X:Y", 4},
        // A 0x5C that is the second byte of a double-byte character.
        {"\x95\x5C", 0},
        {"\x95\x5C*.*", 0},
        {"\x95\x5C\\*.*", 3},
        {"\x95\x5C/*.*", 3},
        {"D\\\x95\x5C", 2},
        {"\x95\x5C\x95\x5C\\\x95\x5C", 5},
        {"\x81\x81\\X", 3},
        {std::string(100, 'D') + "\\" + std::string(100, 'N'), 101},
    };
    for (const prefix_case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(hushrm::directory_prefix_length(c.pattern), c.length);
    }
}

TEST(names_drive, a_colon_without_separator)
{
    struct drive_case {
        std::string pattern;
        bool drive;
    };
    // One separator anywhere turns the answer to false, even after the colon, as in A:/ROM. In 95
    // 5C 3A the 5C belongs to the character, so no separator is present and the colon decides.
    const drive_case cases[] = {
        {"A:*.*", true},      {"a:ROM.BIN", true},  {"Z:", true},
        {"A:SUB\\*.*", false}, {"A:/ROM", false},   {"A:/", false},
        {"x:y\\*", false},    {"AB:/*", false},     {"AB:*.*", true},
        {":ROM", true},       {"ROM:", true},       {"1:ROM", true},
        {"SUB/X:Y", false},   {"SUB\\A:B", false},  {"*.*", false},
        {"", false},          {"A", false},         {"1/:X", false},
        {"\x95\x5C:X", true}, {"\x95\x5C\\:X", false},
    };
    for (const drive_case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(kit::names_drive(c.pattern), c.drive);
    }
}


namespace swapped {

using kit::testing::temp_dir;

// What happens to ROM.TMP between the listing and the deletion, and
// whether the name still holds a file afterwards.
struct swap_case {
    const char *name;
    void (*between)(const temp_dir &dir);
    bool left;  // ROM.TMP still there after the deletion
    // Symbolic links are POSIX's here: wine makes none that Windows would
    // see as the reparse points it has instead.
    kit::testing::on_host host = kit::testing::on_host::every;
};

void PrintTo(const swap_case &c, std::ostream *os)
{
    *os << c.name;
}

class listed_then_swapped : public ::testing::TestWithParam<swap_case> {};

TEST_P(listed_then_swapped, only_the_listed_file_is_deleted)
{
    KIT_ONLY_ON(GetParam().host);
    temp_dir dir;
    dir.write("ROM.TMP", "listed");
    dir.write("KEEP.BIN", "other");
    const std::string pattern = (dir.path() / "*.TMP").string();
    // The row "nothing" shows that the file was listed.
    const hushrm::listed_files listed = hushrm::list_matches(pattern);
    GetParam().between(dir);
    hushrm::delete_listed(listed);
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "ROM.TMP")), GetParam().left);
    EXPECT_EQ(dir.read("KEEP.BIN"), "other");
}

INSTANTIATE_TEST_SUITE_P(
    swaps, listed_then_swapped,
    ::testing::Values(
        swap_case{"nothing", [](const temp_dir &) {}, false},
        swap_case{"rewritten_in_place", [](const temp_dir &d) { d.write("ROM.TMP", "new bytes, same file"); }, false},
        swap_case{"another_file_renamed_over_it",
                  [](const temp_dir &d) {
                      // Written after the listing, and while the listed file still exists, so the
                      // two are distinct files when the rename puts this one under the old name.
                      d.write("NEW.TMP", "swapped in");
                      std::filesystem::rename(d.path() / "NEW.TMP", d.path() / "ROM.TMP");
                  },
                  true},
        swap_case{"a_symbolic_link_in_its_place",
                  [](const temp_dir &d) {
                      // The name has to be free first, since create_symlink fails on an existing
                      // one.
                      std::filesystem::remove(d.path() / "ROM.TMP");
                      std::filesystem::create_symlink(d.path() / "KEEP.BIN", d.path() / "ROM.TMP");
                  },
                  true, kit::testing::on_host::posix},
        swap_case{"a_directory_in_its_place",
                  [](const temp_dir &d) {
                      std::filesystem::remove(d.path() / "ROM.TMP");
                      std::filesystem::create_directory(d.path() / "ROM.TMP");
                  },
                  true},
        swap_case{"made_read_only", [](const temp_dir &d) { kit::testing::make_read_only(d / "ROM.TMP"); }, true},
        swap_case{"already_gone", [](const temp_dir &d) { std::filesystem::remove(d.path() / "ROM.TMP"); },
                  false}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace swapped

}  // namespace

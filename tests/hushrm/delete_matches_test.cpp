#include "delete_matches.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(directory_prefix_length, ends_after_the_last_separator_else_the_last_colon)
{
    struct prefix_case {
        std::string pattern;
        std::size_t length;
    };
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

TEST(names_drive, a_letter_and_colon_or_a_colon_without_separator)
{
    struct drive_case {
        std::string pattern;
        bool drive;
    };
    const drive_case cases[] = {
        {"A:*.*", true},      {"a:ROM.BIN", true},  {"Z:", true},
        {"A:SUB\\*.*", true}, {"A:/ROM", true},     {"AB:*.*", true},
        {":ROM", true},       {"ROM:", true},       {"1:ROM", true},
        {"SUB/X:Y", false},   {"SUB\\A:B", false},  {"*.*", false},
        {"", false},          {"A", false},         {"1/:X", false},
        {"\x95\x5C:X", true}, {"\x95\x5C\\:X", false},
    };
    for (const drive_case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(hushrm::names_drive(c.pattern), c.drive);
    }
}

}  // namespace

#include "hushrm/wildcard.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct match_case {
    std::string pattern;
    std::string name;
    bool matches;
};

void PrintTo(const match_case &c, std::ostream *os)
{
    *os << '"' << c.pattern.substr(0, 40) << "\" against \"" << c.name.substr(0, 40) << '"';
}

class wildcard_match_table : public ::testing::TestWithParam<match_case> {};

TEST_P(wildcard_match_table, matches_as_listed)
{
    const match_case &c = GetParam();
    EXPECT_EQ(hushrm::wildcard_match(c.pattern, c.name), c.matches)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
}

const std::string long_name = std::string(200, 'L') + ".BIN";

INSTANTIATE_TEST_SUITE_P(
    all, wildcard_match_table,
    ::testing::Values(
        // Every name, with or without a dot.
        match_case{"*.*", "ROM.BIN", true}, match_case{"*.*", "ROM", true},
        match_case{"*.*", "A.B.C", true}, match_case{"*.*", "ROM.", true},
        match_case{"*", "ROM.BIN", true}, match_case{"*", "ROM", true},
        match_case{"*", "A.B.C", true},
        // An extension.
        match_case{"*.BIN", "ROM.BIN", true}, match_case{"*.BIN", "ROM", false},
        match_case{"*.BIN", ".BIN", true}, match_case{"*.BIN", "ROM.BINX", false},
        match_case{"*.BIN", "A.B.BIN", true}, match_case{"*.BIN", "ROM.BIN.OLD", false},
        // "NAME.*" also matches the bare name, and only names without a dot.
        match_case{"ROM.*", "ROM", true}, match_case{"ROM.*", "ROM.BIN", true},
        match_case{"ROM.*", "ROM.", true}, match_case{"ROM.*", "ROMX", false},
        match_case{"ROM.*", "ROM.BIN.OLD", true}, match_case{"ROM.*", "XROM", false},
        match_case{"A.B.*", "A.B", false}, match_case{"A.B.*", "A.B.C", true},
        match_case{"R?M.*", "RXM", true},
        // "?" is exactly one byte.
        match_case{"?", "A", true}, match_case{"?", "", false}, match_case{"?", "AB", false},
        match_case{"?", ".", true}, match_case{"??.B?N", "AB.BIN", true},
        match_case{"??.B?N", "AB.BAN", true}, match_case{"??.B?N", "A.BIN", false},
        match_case{"??.B?N", "ABC.BIN", false}, match_case{"??.B?N", "AB.BN", false},
        match_case{"\x95?", "\x95\x5C", true}, match_case{"?", "\x95\x5C", false},
        // Several dots and several stars.
        match_case{"A.*.C", "A.B.C", true}, match_case{"A.*.C", "A..C", true},
        match_case{"A.*.C", "A.C", false}, match_case{"*B*", "ABC", true},
        match_case{"*B*", "AC", false}, match_case{"**", "", true},
        match_case{"*.*.*", "A.B", false}, match_case{"*.*.*", "A.B.C", true},
        match_case{"*A*A*A", "AAAA", true}, match_case{"*A*A*A", "AAB", false},
        // Nothing else is special, and case counts.
        match_case{"[A].BIN", "[A].BIN", true}, match_case{"[A].BIN", "A.BIN", false},
        match_case{"[AB]*", "A", false}, match_case{"\\*", "\\X", true},
        match_case{"rom.bin", "ROM.BIN", false}, match_case{"ROM.BIN", "ROM.BIN", true},
        match_case{"*.bin", "ROM.BIN", false}, match_case{"X:Y", "X:Y", true},
        // No name is empty, so an empty pattern matches nothing real.
        match_case{"", "", true}, match_case{"", "A", false},
        // Any length.
        match_case{long_name, long_name, true}, match_case{"*" + long_name.substr(150), long_name, true},
        match_case{long_name + "X", long_name, false}));

}  // namespace

namespace {

// For a host whose names match whatever the case: ASCII letters only, and
// not the second byte of a double-byte character (ア 0x83 0x41 and ャ 0x83
// 0x61 are two characters).
class wildcard_match_ignoring_case : public ::testing::TestWithParam<match_case> {};

TEST_P(wildcard_match_ignoring_case, matches_as_listed)
{
    const match_case &c = GetParam();
    EXPECT_EQ(hushrm::wildcard_match(c.pattern, c.name, true), c.matches)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    all, wildcard_match_ignoring_case,
    ::testing::Values(
        match_case{"rom.bin", "ROM.BIN", true}, match_case{"ROM.BIN", "rom.bin", true},
        match_case{"*.bin", "ROM.BIN", true}, match_case{"r?M.*", "Rom", true},
        match_case{"rom.*", "ROM.HEX", true}, match_case{"rom.bin", "ROM.BIX", false},
        // Only ASCII letters have another case: "[" is not "{", nor 0xC1 0xE1.
        match_case{"[", "{", false}, match_case{"\xC1", "\xE1", false},
        match_case{"@", "`", false},
        // A letter that is a second byte belongs to its character.
        match_case{"\x83\x41", "\x83\x61", false}, match_case{"\x83\x41.BIN", "\x83\x41.bin", true},
        match_case{"*\x83\x61", "X\x83\x41", false}, match_case{"\x83?", "\x83\x61", true},
        // A lead byte seen alone at the end leaves the letter before it a letter.
        match_case{"a\x83", "A\x83", true}));

}  // namespace

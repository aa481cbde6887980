// The values long options take, and how a command line is split into long
// options and DOS arguments.
#include "run/long_options.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Puts a table of texts through the three value readers, address_value, byte_value and
// count_value, and compares each result with the row's column, where nullopt means the text is
// refused. A second test gives a mixed command line to take_long_options and checks both halves of
// the split: the arguments left in argv, and the long options with their values and original
// positions. The two tests share no state.
struct value_case {
    const char *text;
    std::optional<std::uint64_t> address;  // address_value()
    std::optional<std::uint64_t> byte;     // byte_value()
    std::optional<std::uint64_t> size;     // count_value() from 1 to 4 GiB
};

TEST(long_option_values, read_as_the_option_syntax_says)
{
    const auto none = std::nullopt;
    // Bare digits are hexadecimal for an address or a byte but decimal for a size: "123" reads as
    // 0x123 and as 123, and is no byte because 0x123 passes 0xFF. K and M belong to sizes alone.
    // 18446744073709551632 is 2^64 + 16, which would pass as 16 if the sum wrapped in 64 bits.
    const value_case cases[] = {
        {"8000", 0x8000, none, 8000},
        {"0x8000", 0x8000, none, 0x8000},
        {"0XfF", 0xFF, 0xFF, 0xFF},
        {"ff", 0xFF, 0xFF, none},
        {"0", 0, 0, none},
        {"1", 1, 1, 1},
        {"FFFFFFFF", 0xFFFFFFFF, none, none},
        {"100000000", none, none, 100000000},
        {"32K", none, none, 32 * 1024},
        {"32k", none, none, 32 * 1024},
        {"0x10K", none, none, 16 * 1024},
        {"4096M", none, none, 4096ull << 20},
        {"4097M", none, none, none},
        {"4294967296", none, none, 4294967296ull},
        {"4294967297", none, none, none},
        {"", none, none, none},
        {"0x", none, none, none},
        {"K", none, none, none},
        {"+10", none, none, none},
        {" 10", none, none, none},
        {"10 ", none, none, none},
        {"12G", none, none, none},
        {"1.5K", none, none, none},
        {"123", 0x123, none, 123},
        // Leading zeros, as many as are written; an address keeps its 8 digits.
        {"0000000000000016", none, none, 16},
        {"0x00000000000000000010", none, none, 16},
        {"00000000000000000000032K", none, none, 32 * 1024},
        {"000000000000000000000000", none, none, none},
        {"00000000000000000004294967297", none, none, none},
        {"18446744073709551632", none, none, none},
    };
    for (const value_case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kit::address_value(c.text), c.address);
        const auto byte = kit::byte_value(c.text);
        // Rebuilt as a 64-bit optional to match the column's type; an empty result stays empty.
        EXPECT_EQ(byte ? std::optional<std::uint64_t>(*byte) : std::nullopt, c.byte);
        // The upper limit is itself allowed: 4294967296 and 4096M pass, 4294967297 and 4097M do
        // not.
        EXPECT_EQ(kit::count_value(c.text, 1, std::uint64_t{1} << 32), c.size);
    }
    EXPECT_EQ(kit::count_value("255", 1, 255), 255u);
    EXPECT_EQ(kit::count_value("256", 1, 255), std::nullopt);
    EXPECT_EQ(kit::count_value("0", 1, 255), std::nullopt);
}

TEST(take_long_options, leaves_the_dos_arguments_in_order)
{
    // argv points into these strings, so words must not change once the pointers are taken.
    std::vector<std::string> words = {"tool", "--fill=00", "IN.MOT", "--20", "--size", "--", "--odd.bin", "--x"};
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    // Ends the list as main's argv ends, outside argc; the check on args[5] wants it moved up with
    // the rest.
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    char **args = argv.data();
    const kit::split_arguments split = kit::take_long_options(argc, args);
    // Eight words less two options and the bare "--" leave five. The assertion guards the indexing
    // below.
    ASSERT_EQ(argc, 5);
    EXPECT_STREQ(args[1], "IN.MOT");
    EXPECT_STREQ(args[2], "--20");  // a digit after the dashes: a bias
    EXPECT_STREQ(args[3], "--odd.bin");
    EXPECT_STREQ(args[4], "--x");
    EXPECT_EQ(args[5], nullptr);
    // Indexes into the command line as it was before the split. 5 is absent because "--" itself is
    // dropped; the words after it are arguments even with leading dashes.
    EXPECT_EQ(split.dos_positions, (std::vector<int>{2, 3, 6, 7}));
    ASSERT_EQ(split.long_options.size(), 2u);
    EXPECT_EQ(split.long_options[0].name, "fill");
    EXPECT_EQ(split.long_options[0].value, "00");
    EXPECT_EQ(split.long_options[0].position, 1);
    EXPECT_EQ(split.long_options[1].argument, "--size");
    // A name with no "=" has an empty optional, which lets a tool tell a missing value from a
    // given one.
    EXPECT_EQ(split.long_options[1].value, std::nullopt);
}

}  // namespace

/*
 * Turns byte blocks into hex record lines and checks the text, the predicted length and the
 * address left behind. The formatter takes no address argument: it reads the global
 * imgcast::record_address and moves it on by the count, so each test sets that global before each
 * call. A table covers chosen addresses and counts, and a separate loop sends all 256 byte values
 * through full records and adds up the digits again.
 */
#include "hex_record_formatter.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "record_lines.hpp"

namespace {

struct record_case {
    const char *name;
    std::int32_t address;
    std::vector<unsigned char> block;
    int count;
    std::string line;
    std::int32_t next_address;
};

std::vector<unsigned char> counting(int n)
{
    std::vector<unsigned char> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    return v;
}

const std::vector<unsigned char> ff16(16, 0xFF);

class format_hex_record_test : public ::testing::TestWithParam<record_case> {};

TEST_P(format_hex_record_test, writes_the_line_and_advances_the_address)
{
    const record_case &c = GetParam();
    imgcast::record_address = c.address;
    char line[256];
    // The fill leaves no zero byte in the buffer, so reading it as a C string gives the expected
    // line only if the formatter ends it itself.
    std::memset(line, 'x', sizeof line);
    imgcast::format_hex_record(c.block.data(), c.count, line);
    EXPECT_EQ(std::string(line), c.line);
    EXPECT_EQ(imgcast::hex_record_length(c.count), c.line.size());
    EXPECT_EQ(imgcast::record_address, c.next_address);
}

// The checksum makes all the bytes add up to 0 modulo 256: for one_byte, 01+12+34+00+FF is 0x146,
// and 0x100-0x46 gives BA. A count of 0 asks for the end record, which leaves the address alone.
INSTANTIATE_TEST_SUITE_P(
    records, format_hex_record_test,
    ::testing::Values(
        record_case{"sixteen_counting_bytes", 0, counting(16), 16,
                    ":10000000000102030405060708090A0B0C0D0E0F78\n", 0x10},
        record_case{"one_byte", 0x1234, {0xFF}, 1, ":01123400FFBA\n", 0x1235},
        record_case{"four_bytes", 0x8000, {0x55, 0xAA, 0x01, 0x02}, 4,
                    ":0480000055AA01027A\n", 0x8004},
        record_case{"last_record_below_64k", 0xFFF0, ff16, 16,
                    ":10FFF000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11\n", 0x10000},
        record_case{"address_field_wraps", 0x10000, ff16, 16,
                    ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\n", 0x10010},
        record_case{"only_block_bytes_of_count_are_used", 0x0100, counting(16), 3,
                    ":03010000000102F9\n", 0x0103},
        record_case{"lower_case_never_appears", 0xABCD, {0xAB, 0xCD, 0xEF}, 3,
                    ":03ABCD00ABCDEF1E\n", 0xABD0},
        record_case{"negative_address_uses_low_16_bits", -0x20, {0x00}, 1,
                    ":01FFE0000020\n", -0x1F},
        record_case{"address_wraps_at_32_bits", 0x7FFFFFF8, ff16, 16,
                    ":10FFF800FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF09\n",
                    static_cast<std::int32_t>(0x80000008u)},
        record_case{"end_record_at_zero", 0, {}, 0, ":00000001FF\n", 0},
        record_case{"end_record_ignores_the_address", 0x12345, {}, 0, ":00000001FF\n",
                    0x12345}),
    [](const auto &info) { return std::string(info.param.name); });

// Every byte value, in every position of a record, must come out as its
// two upper-case digits and keep the checksum right.
TEST(format_hex_record, every_byte_value_round_trips_with_a_zero_sum)
{
    std::vector<unsigned char> block(16);
    char line[256];
    for (unsigned first = 0; first < 256; first += 16) {
        for (unsigned i = 0; i < 16; ++i)
            block[i] = static_cast<unsigned char>(first + i);
        // Multiplying by 0x101 puts the same value in both address bytes, 0x10 giving 0x1010, so
        // the address digits vary too.
        imgcast::record_address = static_cast<std::int32_t>(first * 0x101);
        imgcast::format_hex_record(block.data(), 16, line);
        SCOPED_TRACE(line);
        unsigned sum = 0;
        // A line of 16 bytes has 43 characters before its newline: the colon, then 21 digit pairs
        // including the checksum.
        for (std::size_t p = 1; p + 1 < 43; p += 2)
            sum += static_cast<unsigned>(std::stoul(std::string(line + p, 2), nullptr, 16));
        EXPECT_EQ(sum % 256, 0u);
        for (unsigned i = 0; i < 16; ++i) {
            EXPECT_EQ(std::string(line + 9 + 2 * i, 2), kit::testing::hex_text(first + i, 2));
        }
    }
}

}  // namespace

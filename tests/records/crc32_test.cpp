/*
 * Checks a running CRC-32 against fixed values, then against itself when the same bytes arrive in
 * pieces or as a repeat count. The helper crc_of feeds a whole vector in a single add, which makes
 * it the reference for the split and fill comparisons. The last test covers only the byte order in
 * which a finished value is stored.
 */
#include "records/crc32.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> bytes_of(const std::string &text)
{
    return {text.begin(), text.end()};
}

std::uint32_t crc_of(const std::vector<unsigned char> &data)
{
    kit::crc32 crc;
    crc.add(data.data(), data.size());
    return crc.value();
}

// Expected values from zlib's crc32().
TEST(crc32, matches_zlib)
{
    // The empty vector reaches add with size 0 and a pointer that may be null.
    EXPECT_EQ(crc_of({}), 0u);
    EXPECT_EQ(crc_of(bytes_of("123456789")), 0xCBF43926u);
    std::vector<unsigned char> data;
    // Three rounds of all 256 byte values plus "abc" give 771 bytes, an odd length.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            data.push_back(static_cast<unsigned char>(b));
    for (char c : std::string("abc"))
        data.push_back(static_cast<unsigned char>(c));
    EXPECT_EQ(crc_of(data), 0x9D3A9924u);
}

TEST(crc32, takes_data_in_any_pieces)
{
    const auto data = bytes_of("The quick brown fox jumps over the lazy dog, twice over.");
    // The cut includes both ends, so the first and last rounds add an empty piece, which must
    // leave the value unchanged.
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
        kit::crc32 crc;
        crc.add(data.data(), cut);
        crc.add(data.data() + cut, data.size() - cut);
        EXPECT_EQ(crc.value(), crc_of(data)) << cut;
    }
}

TEST(crc32, counts_a_fill_as_its_bytes)
{
    struct fill_case {
        std::string before;
        unsigned char byte;
        std::uint64_t count;
        std::string after;
        std::uint32_t expected;
    };
    // The middle row, 5003 bytes in all, makes the fill carry on from earlier bytes and leave a
    // state that later bytes can extend.
    const fill_case cases[] = {
        {"", 0xFF, 100000, "", 0x68C6CEC4u},
        {"xy", 0x00, 5000, "z", 0x9784846Au},
        {"", 0xFF, 1u << 24, "", 0x86175EBFu},
    };
    for (const auto &c : cases) {
        kit::crc32 crc;
        crc.add(reinterpret_cast<const unsigned char *>(c.before.data()), c.before.size());
        crc.add_fill(c.byte, c.count);
        crc.add(reinterpret_cast<const unsigned char *>(c.after.data()), c.after.size());
        EXPECT_EQ(crc.value(), c.expected) << c.count;
    }
    // Both ways of taking a fill agree at the size where they change over.
    for (std::uint64_t count : {4095u, 4096u, 4097u, 12345u}) {
        kit::crc32 quick;
        quick.add_fill(0x5A, count);
        const std::vector<unsigned char> fill(count, 0x5A);
        EXPECT_EQ(quick.value(), crc_of(fill)) << count;
    }
}

// The four bytes all differ, so any swap fails a check.
TEST(crc32, stores_least_significant_byte_first)
{
    unsigned char out[4];
    kit::store_crc32_le(0xCBF43926u, out);
    EXPECT_EQ(out[0], 0x26);
    EXPECT_EQ(out[1], 0x39);
    EXPECT_EQ(out[2], 0xF4);
    EXPECT_EQ(out[3], 0xCB);
}

}  // namespace

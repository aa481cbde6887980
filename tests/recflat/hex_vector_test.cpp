// The vector pair decoder against the portable one, which the other tests
// hold to hex_pairs and to the reference decoders: the same verdict, and
// when the run is sound the same bytes and the same low byte of the sum,
// for every pair of characters at the places a run's vectors meet, and for
// generated runs of every length a record can have.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hex_record.hpp"

namespace recflat {
namespace {

struct decoded_run {
    bool sound;
    std::vector<unsigned char> bytes;
    unsigned sum_low;
};

// Through one decoder, from an exactly sized copy so that a read past the
// run shows under the address sanitizer; the bytes only where it is sound.
decoded_run decode_with(hex_run_decoder decode, const std::string &text)
{
    const std::size_t n = text.size() / 2;
    auto copy = std::make_unique<char[]>(text.size());
    std::memcpy(copy.get(), text.data(), text.size());
    // Guard bytes after the run: neither decoder may store past n.
    std::vector<unsigned char> out(n + 16, 0xA5);
    unsigned sum = 0x1234;
    decoded_run run{decode(copy.get(), n, out.data(), sum), {}, 0};
    if (run.sound) {
        run.bytes = out;
        run.sum_low = sum & 0xFF;
    } else {
        run.bytes.assign(out.begin() + static_cast<std::ptrdiff_t>(n), out.end());
    }
    return run;
}

::testing::AssertionResult same_run(const std::string &text)
{
    const decoded_run vector = decode_with(vector_hex_decoder, text);
    const decoded_run portable = decode_with(decode_hex_portable, text);
    if (vector.sound == portable.sound && vector.bytes == portable.bytes && vector.sum_low == portable.sum_low)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(text) << ": vector "
                                         << (vector.sound ? "sound" : "not sound") << ", portable "
                                         << (portable.sound ? "sound" : "not sound");
}

std::string digits(std::size_t pairs, std::mt19937 &gen)
{
    static const char hex[] = "0123456789ABCDEFabcdef";
    std::string text;
    for (std::size_t i = 0; i < 2 * pairs; ++i)
        text += hex[gen() % 22];
    return text;
}

class hex_vector : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vector_hex_decoder)
            GTEST_SKIP() << "no vector decoder on this processor";
    }
};

TEST_F(hex_vector, takes_every_pair_where_the_portable_decoder_does)
{
    std::mt19937 gen(7);
    int wrong = 0;
    // One vector, one and a bit (a record's 16 data bytes and checksum),
    // one and a half, two and a bit: first and last pairs, and the pairs on
    // either side of where a vector ends.
    for (std::size_t n : {16u, 17u, 19u, 20u, 24u, 33u}) {
        const std::string base = digits(n, gen);
        for (std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{15}, n - 4, n - 1}) {
            if (at >= n)
                continue;
            for (unsigned first = 0; first < 256; ++first) {
                for (unsigned second = 0; second < 256; ++second) {
                    std::string text = base;
                    text[2 * at] = static_cast<char>(first);
                    text[2 * at + 1] = static_cast<char>(second);
                    const ::testing::AssertionResult same = same_run(text);
                    if (!same && ++wrong <= 5)
                        ADD_FAILURE() << "run of " << n << ", pair " << at << ": " << same.message();
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(hex_vector, decodes_generated_runs_as_the_portable_decoder_does)
{
    std::mt19937 gen(11);
    int wrong = 0;
    int sound = 0;
    static const char odd[] = "GgXx:S \t\r\n/@`\x7F\x80\xB1\xFF";
    for (int round = 0; round < 20000; ++round) {
        const std::size_t n = vector_hex_pairs + gen() % 245;  // up to 260 pairs
        std::string text = digits(n, gen);
        // Half the runs sound, the rest with one to three odd characters.
        if (gen() % 2 != 0)
            for (unsigned k = 1 + gen() % 3; k > 0; --k)
                text[gen() % text.size()] = odd[gen() % (sizeof odd - 1)];
        const ::testing::AssertionResult same = same_run(text);
        if (!same && ++wrong <= 5)
            ADD_FAILURE() << same.message();
        sound += decode_with(decode_hex_portable, text).sound;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(sound, 9000);
}

}  // namespace
}  // namespace recflat

/*
 * Holds Intel HEX decoding to fixed answers on three levels. The pair reader hex_pairs is run over
 * the 65536 possible two-byte inputs against an independent digit lookup. decode_ihex is run over
 * a table of single lines, with the expected count, fault, stored bytes and address in each row.
 * decode_ihex_line is called directly for its two outcomes: it returns the count of a good record,
 * and on a bad one it prints the line and ends the process.
 */
#include "ihex_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "decoder_case.hpp"
#include "streams.hpp"

namespace recflat {

namespace {

// The longest data record: 255 bytes at 0xFF00, so every byte of the
// buffer is used.
std::string longest_record(std::string *stored)
{
    // Count FF, address FF00, type 00: the last data byte lands at FFFE, so the record stays
    // inside 16-bit addresses.
    std::vector<unsigned char> bytes{0xFF, 0xFF, 0x00, 0x00};
    // 13 is odd, so the 255 values are distinct modulo 256 and a byte stored in the wrong place
    // cannot go unnoticed.
    for (int i = 0; i < 255; ++i)
        bytes.push_back(static_cast<unsigned char>(i * 13 + 1));
    unsigned sum = 0;
    for (unsigned char b : bytes)
        sum += b;
    // Two's complement of the sum, so that the record's bytes add up to 0 modulo 256; negating an
    // unsigned value is well defined.
    bytes.push_back(static_cast<unsigned char>(-sum & 0xFF));
    // Drops the four header bytes but keeps the checksum: 256 bytes, as the other rows also expect
    // the checksum after the data.
    stored->assign(bytes.begin() + 4, bytes.end());
    std::string line = ":";
    // 260 bytes give 520 digits; with the colon and the LF the line has 522 characters.
    for (unsigned char b : bytes) {
        line += "0123456789ABCDEF"[b >> 4];
        line += "0123456789ABCDEF"[b & 0xF];
    }
    return line + "\n";
}

// None of the 16 bytes is zero, so building the string from a literal keeps its whole length.
const std::string data16 = "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10";

// Must stay above longest, whose initialiser fills it: objects in one file are initialised in
// order of definition, and a later constructor could empty it again.
std::string longest_stored;
const std::string longest = longest_record(&longest_stored);

// A header fault leaves the address untouched, while a data or checksum fault comes after the
// address was stored: bad_checksum_count_00 still reports 0x1234. On any fault the expected count
// is 0. A literal is split after a byte such as \xB1 because the hex digits behind it would
// otherwise join the escape.
std::vector<decoder_case> decoder_cases()
{
    const auto none = record_fault::none;
    const auto header = record_fault::header;
    const auto data = record_fault::data;
    const auto checksum = record_fault::checksum;
    return {
        // Lines without a record.
        {"empty", "", 0, none, "", untouched_address},
        {"blank", "\n", 0, none, "", untouched_address},
        {"leading_space", " :0100000041BE\n", 0, none, "", untouched_address},
        {"s_record", "S9030000FC\n", 0, none, "", untouched_address},

        // Records.
        {"data_16_bytes", ":100100000123456789ABCDEFFEDCBA9876543210F7\n", 16, none, data16 + "\xF7", 0x100},
        {"lower_case", ":100100000123456789abcdeffedcba9876543210f7\n", 16, none, data16 + "\xF7", 0x100},
        {"no_lf", ":0100000041BE", 1, none, "\x41\xBE", 0},
        {"trailing_text", ":0100000041BE  \n", 1, none, "\x41\xBE", 0},
        {"count_00", ":00123400BA\n", 0, none, "\xBA", 0x1234},
        {"longest", longest, 255, none, longest_stored, 0xFF00},

        // Other types: skipped, no checksum test, but columns 1-8 are hex.
        {"end_of_file", ":00000001FF\n", 0, none, "", untouched_address},
        {"type_04_bad_checksum", ":020000040001F8\n", 0, none, "", untouched_address},
        {"type_02_not_hex_after_header", ":02000002zz\n", 0, none, "", untouched_address},
        {"type_01_not_hex_address", ":0000G001FF\n", 0, header, "", untouched_address},
        {"type_01_blank_in_type", ":000000 1FF\n", 0, header, "", untouched_address},
        {"type_04_sign_in_count", ":+2000040001F9\n", 0, header, "", untouched_address},

        // Header of a data record.
        {"colon_alone", ":\n", 0, header, "", untouched_address},
        {"colon_alone_no_lf", ":", 0, header, "", untouched_address},
        {"header_cut_at_lf", ":0100000\n", 0, header, "", untouched_address},
        {"count_5g", ":5G00000041BE\n", 0, header, "", untouched_address},
        {"count_0x", ":0x0100000041BE\n", 0, header, "", untouched_address},
        {"address_blank", ":01 0000041BE\n", 0, header, "", untouched_address},
        {"type_shift_jis_byte", ":010000\xB1" "041BE\n", 0, header, "", untouched_address},
        {"type_lf", ":010000 \n", 0, header, "", untouched_address},

        // Data and checksum pairs.
        {"data_5g", ":020000005G00F9\n", 0, data, "", 0},
        {"data_blank", ":02000000 500F9\n", 0, data, "", 0},
        {"data_sign", ":02000000+500F9\n", 0, data, "", 0},
        {"data_0x", ":030000000x0500F9\n", 0, data, "", 0},
        {"data_shift_jis_byte", ":02000000\x82" "500F9\n", 0, data, "", 0},
        {"checksum_missing", ":0100000041\n", 0, data, "", 0},
        {"checksum_missing_no_lf", ":0100000041", 0, data, "", 0},
        {"checksum_cut_at_lf", ":0100000041B\n", 0, data, "", 0},
        {"data_missing", ":0201000041\n", 0, data, "", 0x100},
        {"bad_checksum", ":0100000041BF\n", 0, checksum, "", 0},
        {"bad_checksum_count_00", ":00123400BB\n", 0, checksum, "", 0x1234},
    };
}

// Every pair of bytes through hex_pairs, which both decoders read all their
// pairs with: strict exactly when both are hex digits, with their value.
int reference_digit(unsigned char c)
{
    // The position modulo 16 is the digit's value in both halves: 'a' is at 10 and 'A' at 26, and
    // both give 10. The search length of 32 leaves out the terminating NUL, so a zero byte is not
    // taken for a digit.
    static const char digits[] = "0123456789abcdef0123456789ABCDEF";
    const void *at = std::memchr(digits, c, 32);
    return at ? static_cast<int>((static_cast<const char *>(at) - digits) % 16) : -1;
}

TEST(hex_pairs, takes_exactly_two_hex_digits_as_a_pair)
{
    int wrong = 0;
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            // The trailing "00" is the good pair that the second next() reads.
            const char text[] = {static_cast<char>(first), static_cast<char>(second), '0', '0'};
            hex_pairs pairs(text);
            const std::uint8_t value = pairs.next();
            const int high = reference_digit(static_cast<unsigned char>(first));
            const int low = reference_digit(static_cast<unsigned char>(second));
            const bool strict = high >= 0 && low >= 0;
            // The value is compared only for a strict pair; what next() returns for a bad one is
            // left open here.
            bool right = pairs.all_strict() == strict && (!strict || value == (high << 4 | low));
            // A good pair after a bad one does not make the field strict.
            pairs.next();
            right = right && pairs.all_strict() == strict;
            // Reports the first five wrong pairs only, while wrong goes on counting for the final
            // check.
            if (!right && ++wrong <= 5)
                ADD_FAILURE() << "pair " << std::hex << first << ' ' << second;
        }
    }
    EXPECT_EQ(wrong, 0);
}

class ihex_decoder : public ::testing::TestWithParam<decoder_case> {};

TEST_P(ihex_decoder, decodes_one_line)
{
    expect_decoded(decode_ihex, GetParam());
}

// The row's name becomes part of the test name, so it must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(lines, ihex_decoder, ::testing::ValuesIn(decoder_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ihex_decoder_line, returns_the_count_of_a_good_record)
{
    unsigned char record[record_buffer_size];
    std::int32_t address = 0;
    EXPECT_EQ(decode_ihex_line(":020400001234B4\n", record, &address), 2);
    EXPECT_EQ(address, 0x400);
}

// EXPECT_EXIT runs the block in a child process, so the exit does not end the test program. The
// quoted line keeps its own line end, which is why CR LF appears both before and after the closing
// quote.
TEST(ihex_decoder_line_DeathTest, ends_the_run_on_a_bad_record)
{
    EXPECT_EXIT(
        {
            kit::init_console();
            unsigned char record[record_buffer_size];
            std::int32_t address = 0;
            decode_ihex_line(":020000005G00F9\n", record, &address);
        },
        ::testing::ExitedWithCode(1), "^data error = \":020000005G00F9\r\n\"\r\n$");
}

}  // namespace
}  // namespace recflat

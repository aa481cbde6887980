#include "records/ihex_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "decoder_case.hpp"
#include "record_lines.hpp"

namespace kit {

namespace {

// The longest data record: 255 bytes at 0xFF00, so every byte of the
// buffer is used.
std::string longest_data()
{
    std::string bytes;
    for (int i = 0; i < 255; ++i)
        bytes += static_cast<char>(i * 13 + 1);
    return bytes;
}

const std::string data16 = "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10";

const std::string longest = kit::testing::ihex_line(0xFF00, 0, longest_data());
// The data bytes, then the checksum.
const std::string longest_stored = kit::testing::ihex_record(0xFF00, 0, longest_data()).substr(4);

}  // namespace

std::vector<decoder_case> ihex_decoder_cases()
{
    const auto none = record_fault::none;
    const auto header = record_fault::header;
    const auto data = record_fault::data;
    const auto checksum = record_fault::checksum;
    return {
        // Lines without a record.
        {"empty", "", 0, none, "", no_address},
        {"blank", "\n", 0, none, "", no_address},
        {"leading_space", " :0100000041BE\n", 0, none, "", no_address},
        {"s_record", "S9030000FC\n", 0, none, "", no_address},

        // Records.
        {"data_16_bytes", ":100100000123456789ABCDEFFEDCBA9876543210F7\n", 16, none, data16 + "\xF7", 0x100},
        {"lower_case", ":100100000123456789abcdeffedcba9876543210f7\n", 16, none, data16 + "\xF7", 0x100},
        {"no_lf", ":0100000041BE", 1, none, "\x41\xBE", 0},
        {"trailing_text", ":0100000041BE  \n", 1, none, "\x41\xBE", 0},
        {"count_00", ":00123400BA\n", 0, none, "\xBA", 0x1234},
        {"longest", longest, 255, none, longest_stored, 0xFF00},

        // 01, 03 and 05: skipped, no checksum test, but columns 1-8 are hex.
        {"end_of_file", ":00000001FF\n", 0, none, "", no_address},
        {"type_03_bad_checksum", ":0400000300001000E8\n", 0, none, "", no_address},
        {"type_05_bad_checksum", ":04000005080001F1FC\n", 0, none, "", no_address},
        // Skipped, these would drop or misplace data.
        {"type_04_count_04", ":0400000400010000F7\n", 0, header, "", no_address},
        {"type_02_count_01_not_hex", ":01000002zz\n", 0, header, "", no_address},
        {"type_06", ":00000006FA\n", 0, header, "", no_address},
        {"type_ff", ":000000FF01\n", 0, header, "", no_address},
        {"data_record_with_a_damaged_type", ":0100000641B8\n", 0, header, "", no_address},
        {"type_01_not_hex_address", ":0000G001FF\n", 0, header, "", no_address},
        {"type_01_blank_in_type", ":000000 1FF\n", 0, header, "", no_address},
        {"type_04_sign_in_count", ":+2000040001F9\n", 0, header, "", no_address},

        // Header of a data record.
        {"colon_alone", ":\n", 0, header, "", no_address},
        {"colon_alone_no_lf", ":", 0, header, "", no_address},
        {"header_cut_at_lf", ":0100000\n", 0, header, "", no_address},
        {"count_5g", ":5G00000041BE\n", 0, header, "", no_address},
        {"count_0x", ":0x0100000041BE\n", 0, header, "", no_address},
        {"address_blank", ":01 0000041BE\n", 0, header, "", no_address},
        {"type_shift_jis_byte", ":010000\xB1" "041BE\n", 0, header, "", no_address},
        {"type_lf", ":010000 \n", 0, header, "", no_address},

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

        // Extended address records are checked as data records are, and
        // store nothing in the record buffer.
        {"type_04_bad_checksum", ":020000040001F8\n", 0, checksum, "", no_address},
        {"type_02_bad_checksum", ":020000021000ED\n", 0, checksum, "", no_address},
        {"type_02_not_hex_after_header", ":02000002zz\n", 0, data, "", no_address},
        {"type_04_value_5g", ":020000045G00A5\n", 0, data, "", no_address},
        {"type_04_value_blank", ":02000004 800F2\n", 0, data, "", no_address},
        {"type_02_shift_jis_byte", ":02000002\x82" "000EC\n", 0, data, "", no_address},
        {"type_04_checksum_missing", ":020000040800\n", 0, data, "", no_address},
        {"type_04_checksum_cut_at_lf", ":020000040800F\n", 0, data, "", no_address},
        {"type_04_value_missing", ":0200000408\n", 0, data, "", no_address},
    };
}

namespace {

// The state each row's lines go through.
ihex_state row_state;

std::size_t decode_with_row_state(const char *text, std::size_t size, unsigned char *record, decoded_line &decoded)
{
    return decode_ihex(text, size, record, row_state, decoded);
}

int reference_digit(unsigned char c)
{
    static const char digits[] = "0123456789abcdef0123456789ABCDEF";
    const void *at = std::memchr(digits, c, 32);
    return at ? static_cast<int>((static_cast<const char *>(at) - digits) % 16) : -1;
}

// The pair table that both decoders read every pair with: every pair of
// characters, alone and among good ones, at the start and further on, is
// strict exactly when both are hex digits, with their value and sum.
TEST(decode_hex, takes_exactly_two_hex_digits_as_a_pair)
{
    int wrong = 0;
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            const int high = reference_digit(static_cast<unsigned char>(first));
            const int low = reference_digit(static_cast<unsigned char>(second));
            const bool strict = high >= 0 && low >= 0;
            for (std::size_t at : {0u, 1u, 5u}) {
                char text[14] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'B', 'c', 'D', 'e'};
                text[2 * at] = static_cast<char>(first);
                text[2 * at + 1] = static_cast<char>(second);
                unsigned char out[7] = {};
                unsigned sum = 0x100;
                const bool ok = decode_hex(text, 7, out, sum);
                unsigned want_sum = 0x100;
                for (int i = 0; i < 7; ++i)
                    want_sum += static_cast<unsigned>(reference_digit(static_cast<unsigned char>(text[2 * i])) << 4) +
                                static_cast<unsigned>(reference_digit(static_cast<unsigned char>(text[2 * i + 1])));
                bool right = ok == strict;
                if (strict)
                    right = right && out[at] == (high << 4 | low) && (sum & 0xFF) == (want_sum & 0xFF);
                if (!right && ++wrong <= 5)
                    ADD_FAILURE() << "pair " << std::hex << first << ' ' << second << " at " << at;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The flag sits above the sum: the largest field, 256 pairs of FF, sums
// to 0xFF00 and is still strict, and one bad pair among them is seen.
TEST(decode_hex, keeps_the_sum_of_the_largest_field_apart_from_the_flag)
{
    std::string text(512, 'F');
    unsigned char out[256];
    unsigned sum = 0;
    EXPECT_TRUE(decode_hex(text.data(), 256, out, sum));
    EXPECT_EQ(sum, 0xFF00u);
    EXPECT_EQ(out[255], 0xFF);
    text[511] = 'G';
    sum = 0;
    EXPECT_FALSE(decode_hex(text.data(), 256, out, sum));
}

class ihex_decoder : public ::testing::TestWithParam<decoder_case> {};

TEST_P(ihex_decoder, decodes_the_line_where_it_lies_in_the_buffer)
{
    expect_decoded(decode_with_row_state, GetParam(), [] { row_state = {}; });
    // None of these lines is a sound extended address record.
    EXPECT_EQ(row_state.base, 0u);
}

INSTANTIATE_TEST_SUITE_P(lines, ihex_decoder, ::testing::ValuesIn(ihex_decoder_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

const std::string linear_0800 = ":020000040800F2\n";
const std::string linear_0801 = ":020000040801F1\n";
const std::string segment_1000 = ":020000021000EC\n";
const std::string data_at_0010 = ":0100100041AE\n";

}  // namespace

std::vector<address_case> ihex_address_cases()
{
    const auto none = record_fault::none;
    const auto header = record_fault::header;
    const auto data = record_fault::data;
    const auto checksum = record_fault::checksum;
    const std::int32_t untouched = no_address;
    return {
        // The base: a 02 value times 16, a 04 value times 65536.
        {{}, {"segment", segment_1000, 0, none, "", untouched}, 0x10000},
        {{}, {"segment_ffff", ":02000002FFFFFE\n", 0, none, "", untouched}, 0xFFFF0},
        {{}, {"linear", linear_0800, 0, none, "", untouched}, 0x08000000},
        {{}, {"linear_ffff", ":02000004FFFFFC\n", 0, none, "", untouched}, 0xFFFF0000},
        {{}, {"linear_lower_case_no_lf", ":02000004abcd82", 0, none, "", untouched}, 0xABCD0000},
        {{}, {"linear_address_field_ignored", ":020010040800E2\n", 0, none, "", untouched}, 0x08000000},
        {{linear_0800}, {"later_linear_replaces", linear_0801, 0, none, "", untouched}, 0x08010000},
        {{linear_0800}, {"linear_back_to_0", ":020000040000FA\n", 0, none, "", untouched}, 0},

        // Data records get the base plus their own address, 32-bit wrapping.
        {{segment_1000}, {"data_after_segment", data_at_0010, 1, none, "\x41\xAE", 0x10010}, 0x10000},
        {{":02000002FFFFFE\n"},
         {"data_at_ffff_after_segment_ffff", ":01FFFF0042BF\n", 1, none, "\x42\xBF", 0x10FFEF},
         0xFFFF0},
        {{linear_0800}, {"data_after_linear", data_at_0010, 1, none, "\x41\xAE", 0x08000010}, 0x08000000},
        {{linear_0800, linear_0801}, {"data_after_two_linear", data_at_0010, 1, none, "\x41\xAE", 0x08010010},
         0x08010000},
        {{linear_0800, segment_1000}, {"segment_replaces_linear", data_at_0010, 1, none, "\x41\xAE", 0x10010},
         0x10000},
        {{segment_1000, linear_0800}, {"linear_replaces_segment", data_at_0010, 1, none, "\x41\xAE", 0x08000010},
         0x08000000},
        {{":0200000480007A\n"},
         {"data_after_linear_8000_is_negative", data_at_0010, 1, none, "\x41\xAE", INT32_MIN + 0x10}, 0x80000000},
        {{":02000004FFFFFC\n"}, {"data_wraps_to_negative", ":01FFF00042CE\n", 1, none, "\x42\xCE", -0x10},
         0xFFFF0000},
        {{linear_0800}, {"data_fault_after_linear", ":020000005G00F9\n", 0, data, "", 0x08000000}, 0x08000000},

        // A damaged address record leaves the base as it was.
        {{linear_0800}, {"damaged_linear_checksum", ":020000040801F2\n", 0, checksum, "", untouched}, 0x08000000},
        {{linear_0800}, {"damaged_linear_pair", ":020000040G01F1\n", 0, data, "", untouched}, 0x08000000},
        {{linear_0800}, {"damaged_linear_cut", ":0200000408\n", 0, data, "", untouched}, 0x08000000},
        {{linear_0800}, {"damaged_linear_header", ":0200G0040800F2\n", 0, header, "", untouched}, 0x08000000},
        {{linear_0800}, {"damaged_segment_checksum", ":020000021000ED\n", 0, checksum, "", untouched}, 0x08000000},

        // Refused, the base kept: a 02 or 04 whose count is not 2.
        {{linear_0800}, {"linear_count_04", ":0400000400010000F7\n", 0, header, "", untouched}, 0x08000000},
        {{linear_0800}, {"linear_count_01", ":0100000401FA\n", 0, header, "", untouched}, 0x08000000},
        {{linear_0800}, {"linear_count_00", ":00000004FC\n", 0, header, "", untouched}, 0x08000000},
        {{linear_0800}, {"segment_count_04_not_hex", ":04000002zz\n", 0, header, "", untouched}, 0x08000000},
        // Types 03 and 05 move nothing; a sound one gives the entry
        // (segment times 16 plus offset, or the 32-bit address).
        {{linear_0800}, {"start_segment", ":0400000300101000D9\n", 0, none, "", 0x1100, true}, 0x08000000},
        {{linear_0800}, {"start_linear", ":04000005080001F1FD\n", 0, none, "", 0x080001F1, true},
         0x08000000},
    };
}

namespace {

class ihex_extended_address : public ::testing::TestWithParam<address_case> {};

// The lines before, decoded where they lie, one after the other.
void decode_lines(const std::vector<std::string> &lines, ihex_state &state)
{
    for (const std::string &line : lines) {
        unsigned char record[record_buffer_size];
        decoded_line decoded;
        ASSERT_EQ(decode_ihex(line.data(), line.size(), record, state, decoded), line.size());
        ASSERT_EQ(decoded.fault, record_fault::none) << line;
        ASSERT_EQ(decoded.count, 0) << line;
    }
}

TEST_P(ihex_extended_address, moves_the_data_after_it)
{
    const address_case &c = GetParam();
    expect_decoded(decode_with_row_state, c.last, [&] {
        row_state = {};
        decode_lines(c.before, row_state);
    });
    EXPECT_EQ(row_state.base, c.base);
}

INSTANTIATE_TEST_SUITE_P(lines, ihex_extended_address, ::testing::ValuesIn(ihex_address_cases()),
                         [](const auto &info) { return std::string(info.param.last.name); });

std::int32_t address_of(const std::string &line, ihex_state &state)
{
    unsigned char record[record_buffer_size];
    decoded_line decoded;
    decode_ihex(line.data(), line.size(), record, state, decoded);
    return decoded.address;
}

// Each caller's state is its own: nothing of one pass is left for the next.
TEST(ihex_state, is_the_callers_own)
{
    ihex_state first, second;
    decode_lines({linear_0800}, first);
    EXPECT_EQ(address_of(data_at_0010, second), 0x10);
    EXPECT_EQ(address_of(data_at_0010, first), 0x08000010);
    EXPECT_EQ(second.base, 0u);
}

// 16-bit addresses that start again at 0000 continue a record taken
// before, until an extended address record comes; decoding alone moves
// nothing.
TEST(ihex_state, continues_a_record_taken_at_its_end)
{
    struct continuation_case {
        const char *name;
        std::vector<std::string> before;  // data records taken, or address records
        std::string line;
        std::int32_t address;
    };
    const std::string full_at_fff0 = ":10FFF000000102030405060708090A0B0C0D0E0F89\n";
    const continuation_case cases[] = {
        {"after_the_last_64k_record", {full_at_fff0}, ":0100000041BE\n", 0x10000},
        {"not_taken_decoding_alone", {}, ":0100000041BE\n", 0},
        {"other_low_bits", {full_at_fff0}, ":0100010041BD\n", 1},
        {"after_an_extended_record", {":020000040000FA\n", full_at_fff0}, ":0100000041BE\n", 0},
    };
    for (const continuation_case &c : cases) {
        SCOPED_TRACE(c.name);
        ihex_state state;
        for (const std::string &line : c.before) {
            unsigned char record[record_buffer_size];
            decoded_line decoded;
            decode_ihex(line.data(), line.size(), record, state, decoded);
            ASSERT_EQ(decoded.fault, record_fault::none) << line;
            if (decoded.count > 0)
                note_data_record(state, decoded);
        }
        EXPECT_EQ(address_of(c.line, state), c.address);
    }
}

}  // namespace
}  // namespace kit

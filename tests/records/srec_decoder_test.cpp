#include "records/srec_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "decoder_case.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"
#include "io/input.hpp"
#include "run/process.hpp"

namespace kit {

namespace {

// Data bytes that differ from their neighbours, for the longest records.
std::string counted_bytes(int n)
{
    std::string bytes;
    for (int i = 0; i < n; ++i)
        bytes += static_cast<char>(i * 7 + 3);
    return bytes;
}

// What a record leaves in the buffer: its data bytes, then its checksum.
std::string stored_bytes(int type, std::uint32_t address, const std::string &data)
{
    const std::string record = kit::testing::srec_record(type, address, data);
    return record.substr(record.size() - data.size() - 1);
}

const std::string s1_data = "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10";

const std::string longest_s1 = kit::testing::srec_line(1, 0x1234, counted_bytes(252));
const std::string longest_s1_stored = stored_bytes(1, 0x1234, counted_bytes(252));
const std::string longest_s3 = kit::testing::srec_line(3, 0x00123456, counted_bytes(250));
const std::string longest_s3_stored = stored_bytes(3, 0x00123456, counted_bytes(250));

}  // namespace

std::vector<decoder_case> srec_decoder_cases()
{
    const auto none = record_fault::none;
    const auto header = record_fault::header;
    const auto checksum = record_fault::checksum;
    return {
        // Lines without a record.
        {"empty", "", 0, none, "", no_address},
        {"blank", "\n", 0, none, "", no_address},
        {"comment", "* image for the boot ROM\n", 0, none, "", no_address},
        {"lower_case_s", "s9030000FC\n", 0, none, "", no_address},
        {"s0_bad_checksum", "S00600004844521C\n", 0, none, "", no_address},
        {"s0_not_hex", "S0 header text\n", 0, none, "", no_address},
        {"s4", "S4030000FC\n", 0, header, "", no_address},
        {"s5", "S5030001FA\n", 0, none, "", no_address},
        {"s6", "S6zz\n", 0, none, "", no_address},
        {"type_letter", "SX030000FC\n", 0, none, "", no_address},
        {"type_lf", "S\n", 0, none, "", no_address},
        {"type_nul", "S", 0, none, "", no_address},

        // Records.
        {"s1_16_bytes", "S11310000123456789ABCDEFFEDCBA9876543210E4\n", 16, none, s1_data + "\xE4", 0x1000},
        {"s1_lower_case", "S11310000123456789abcdeffedcba9876543210e4\n", 16, none, s1_data + "\xE4", 0x1000},
        {"s1_no_lf", "S10410005596", 1, none, "\x55\x96", 0x1000},
        {"s1_trailing_text", "S10410005596 ; reset vector\n", 1, none, "\x55\x96", 0x1000},
        {"s2", "S206012345A55A91\n", 2, none, "\xA5\x5A\x91", 0x012345},
        {"s3_high_address", "S306FFFF000042B9\n", 1, none, "\x42\xB9", -0x10000},
        // S7, S8 and S9 carry the entry; an address of 0 is none.
        {"s7", "S705800000007A\n", 0, none, "\x7A", INT32_MIN, true},
        {"s8", "S80401234592\n", 0, none, "\x92", 0x012345, true},
        {"s9", "S9030000FC\n", 0, none, "\xFC", 0},
        {"s9_entry", "S9031234B6\n", 0, none, "\xB6", 0x1234, true},
        {"s9_bad_checksum", "S9030000FB\n", 0, checksum, "", 0},
        {"count_equals_address_length", "S102FD00\n", 0, none, "", 0xFD00},
        {"count_equals_address_length_bad_sum", "S1021234\n", 0, checksum, "", 0x1234},
        {"longest_s1", longest_s1, 252, none, longest_s1_stored, 0x1234},
        {"longest_s3", longest_s3, 250, none, longest_s3_stored, 0x00123456},

        // Header: count and address pairs.
        {"count_below_address_length_s1", "S1010000FE\n", 0, header, "", no_address},
        {"count_zero_s1", "S1000000FF\n", 0, header, "", no_address},
        {"count_below_address_length_s3", "S30300000000FC\n", 0, header, "", no_address},
        {"count_1g", "S11G100055\n", 0, header, "", no_address},
        {"address_1g", "S1041G005596\n", 0, header, "", no_address},
        {"count_blank", "S1 410005596\n", 0, header, "", no_address},
        {"address_sign", "S104+10005596\n", 0, header, "", no_address},
        {"address_0x", "S1040x1005596\n", 0, header, "", no_address},
        {"count_shift_jis_byte", "S1\xB1" "41000" "5596\n", 0, header, "", no_address},
        {"header_cut_at_lf", "S10410\n", 0, header, "", no_address},
        {"header_cut_at_nul", "S1041", 0, header, "", no_address},
        {"count_alone", "S1\n", 0, header, "", no_address},

        // Data and checksum pairs.
        {"data_1g", "S10410001G96\n", 0, checksum, "", 0x1000},
        {"data_blank", "S1041000 596\n", 0, checksum, "", 0x1000},
        {"data_sign", "S1041000-596\n", 0, checksum, "", 0x1000},
        {"data_0x", "S10510000x5596\n", 0, checksum, "", 0x1000},
        {"data_shift_jis_byte", "S1041000\x82" "596\n", 0, checksum, "", 0x1000},
        {"checksum_missing", "S1041000\n", 0, checksum, "", 0x1000},
        {"checksum_half", "S104100055 9\n", 0, checksum, "", 0x1000},
        {"checksum_cut_at_lf", "S1041000559\n", 0, checksum, "", 0x1000},
        {"checksum_cut_at_nul", "S1041000559", 0, checksum, "", 0x1000},
        {"truncated_line", "S11310000123456789ABCDEF\n", 0, checksum, "", 0x1000},
        {"bad_checksum", "S10410005597\n", 0, checksum, "", 0x1000},
    };
}

namespace {

class srec_decoder : public ::testing::TestWithParam<decoder_case> {};

TEST_P(srec_decoder, decodes_the_line_where_it_lies_in_the_buffer)
{
    expect_decoded(decode_srec, GetParam());
}

INSTANTIATE_TEST_SUITE_P(lines, srec_decoder, ::testing::ValuesIn(srec_decoder_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Lines as the stream reads them: up to the LF, or in pieces of 1023
// bytes, a CR LF counting as one.
TEST(line_extent, takes_a_line_as_the_stream_reads_it)
{
    struct extent_case {
        std::string text;
        std::size_t taken;
    };
    const std::string long_line(2000, 'x');
    const extent_case cases[] = {
        {"S9030000FC\nS0\n", 11},
        {"S9030000FC\r\nS0\n", 12},
        {"no line end", 11},
        {"", 0},
        {std::string(1022, 'x') + "\nS0\n", 1023},
        {std::string(1023, 'x') + "\nS0\n", 1023},
        {std::string(1022, 'x') + "\r\nS0\n", 1024},
        {std::string(1023, 'x') + "\r\nS0\n", 1023},
        {long_line + "\n", 1023},
    };
    for (const extent_case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(line_extent(c.text.data(), c.text.size()), c.taken);
    }
}

struct bad_record_case {
    record_fault fault;
    kit::text_line line;
    const char *expected_err;  // the whole of standard error
};

// The message as a run writes it, in a child process whose standard error
// is read back byte for byte.
TEST(bad_record_message, gives_the_kind_and_the_line)
{
    const bad_record_case cases[] = {
        {record_fault::header, {"S113\n", 5, false}, "header error = \"S113\r\n\"\r\n"},
        {record_fault::checksum, {"S9030000FB\r\n", 11, true}, "checksum error = \"S9030000FB\r\n\"\r\n"},
        {record_fault::data, {":0100000041", 11, false}, "data error = \":0100000041\"\r\n"},
        {record_fault::data, {":01000\0\n", 8, false}, "data error = \":01000\"\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected_err);
        kit::testing::temp_dir dir;
        auto r = kit::testing::run_in_child(dir, [&] {
            kit::init_console();
            const bad_record_text text = bad_record_message(c.fault, c.line);
            kit::exit_with({text.head, text.line, text.tail}, 1);
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.expected_err);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace kit

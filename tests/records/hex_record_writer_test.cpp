#include "records/hex_record_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "every_display.hpp"
#include "expect_text.hpp"
#include "record_lines.hpp"
#include "io/progress.hpp"
#include "run/data_files.hpp"
#include "run/process.hpp"
#include "stream_helpers.hpp"

namespace {

struct record_case {
    const char *name;
    std::uint32_t address;
    std::vector<unsigned char> block;
    int count;
    std::string line;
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

TEST_P(format_hex_record_test, writes_the_line)
{
    const record_case &c = GetParam();
    char line[256];
    std::memset(line, 'x', sizeof line);
    const char *end = kit::format_data_record(c.block.data(), c.count, c.address, line);
    EXPECT_EQ(std::string(static_cast<const char *>(line), end), c.line);
    EXPECT_EQ(line[c.line.size()], 'x');  // nothing written past the line
    EXPECT_EQ(kit::record_length(c.count), c.line.size());
}

INSTANTIATE_TEST_SUITE_P(
    records, format_hex_record_test,
    ::testing::Values(
        record_case{"sixteen_counting_bytes", 0, counting(16), 16,
                    ":10000000000102030405060708090A0B0C0D0E0F78\n"},
        record_case{"one_byte", 0x1234, {0xFF}, 1, ":01123400FFBA\n"},
        record_case{"four_bytes", 0x8000, {0x55, 0xAA, 0x01, 0x02}, 4,
                    ":0480000055AA01027A\n"},
        record_case{"last_record_below_64k", 0xFFF0, ff16, 16,
                    ":10FFF000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11\n"},
        record_case{"address_field_wraps", 0x10000, ff16, 16,
                    ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\n"},
        record_case{"only_block_bytes_of_count_are_used", 0x0100, counting(16), 3,
                    ":03010000000102F9\n"},
        record_case{"lower_case_never_appears", 0xABCD, {0xAB, 0xCD, 0xEF}, 3,
                    ":03ABCD00ABCDEF1E\n"},
        record_case{"high_address_uses_low_16_bits", 0xFFFFFFE0u, {0x00}, 1, ":01FFE0000020\n"},
        record_case{"address_7ffffff8", 0x7FFFFFF8, ff16, 16,
                    ":10FFF800FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF09\n"}),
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
        *kit::format_data_record(block.data(), 16, first * 0x101, line) = '\0';
        SCOPED_TRACE(line);
        unsigned sum = 0;
        for (std::size_t p = 1; p + 1 < 43; p += 2)
            sum += static_cast<unsigned>(std::stoul(std::string(line + p, 2), nullptr, 16));
        EXPECT_EQ(sum % 256, 0u);
        for (unsigned i = 0; i < 16; ++i) {
            EXPECT_EQ(std::string(line + 9 + 2 * i, 2), kit::testing::hex_text(first + i, 2));
        }
    }
}

struct address_record_case {
    const char *name;
    std::uint32_t address;
    std::string line;
};

class format_linear_address_record_test : public ::testing::TestWithParam<address_record_case> {};

TEST_P(format_linear_address_record_test, writes_the_line_of_the_upper_16_bits)
{
    const address_record_case &c = GetParam();
    char line[64];
    std::memset(line, 'x', sizeof line);
    const char *end = kit::format_linear_address_record(c.address, line);
    EXPECT_EQ(std::string(static_cast<const char *>(line), end), c.line);
    EXPECT_EQ(line[c.line.size()], 'x');
    EXPECT_EQ(kit::record_length(2), c.line.size());
}

INSTANTIATE_TEST_SUITE_P(
    address_records, format_linear_address_record_test,
    ::testing::Values(address_record_case{"second_64k", 0x10000, ":020000040001F9\n"},
                      address_record_case{"low_bits_ignored", 0x1234FFFF, ":020000041234B4\n"},
                      address_record_case{"back_to_0", 0x0000ABCD, ":020000040000FA\n"},
                      address_record_case{"top_of_32_bits", 0xFFFF0000, ":02000004FFFFFC\n"},
                      address_record_case{"upper_case_digits", 0xABCD0000, ":02000004ABCD82\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// The writer: a start address and the image's bytes in, record lines out,
// each chunk after its progress display.
struct writer_case {
    const char *name;
    std::uint32_t start;
    std::vector<std::size_t> chunks;  // the sizes handed in, from a counting image
    std::string records;              // as the text stream writes them
    std::string displays;
};

void PrintTo(const writer_case &c, std::ostream *os)
{
    *os << c.name;
}

class hex_record_writer_test : public ::testing::TestWithParam<writer_case> {};

TEST_P(hex_record_writer_test, writes_the_records_after_their_displays)
{
    const writer_case &c = GetParam();
    kit::testing::temp_dir dir;
    const kit::testing::child_result r = kit::testing::run_in_child(dir, [&] {
        kit::init_console();
        kit::testing::draw_every_display();
        kit::output out;
        kit::open_standard_output_or_exit(out, kit::stream_mode::text, kit::file_id{});
        kit::hex_record_writer records(out, c.start);
        std::vector<unsigned char> image(0x400);
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<unsigned char>(i);
        std::size_t at = 0;
        for (std::size_t n : c.chunks) {
            kit::show_progress(static_cast<std::int32_t>(records.bytes_taken()));
            records.write_chunk(image.data() + at, n);
            at += n;
        }
        records.write_end();
        if (records.bytes_taken() != at)
            kit::exit_process(2);
        kit::exit_process(0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.records);
    EXPECT_EQ(r.err, c.displays);
}

const std::string end_line = ":00000001FF\r\n";

INSTANTIATE_TEST_SUITE_P(
    writer, hex_record_writer_test,
    ::testing::Values(
        writer_case{"nothing_but_the_end_record", 0x1234, {}, end_line, ""},
        writer_case{"short_last_record", 0x8000, {19},
                    ":10800000000102030405060708090A0B0C0D0E0FF8\r\n:038010001011123A\r\n" + end_line,
                    "\r\t\r0000"},
        // The block across 0x10000 is two records, the second after the
        // upper bits' record; the next block starts 16 bytes on.
        writer_case{"address_field_wraps_past_ffff", 0xFFF8, {24},
                    ":08FFF8000001020304050607E5\r\n:020000040001F9\r\n:0800000008090A0B0C0D0E0F9C\r\n"
                    ":08000800101112131415161754\r\n" +
                        end_line,
                    "\r\t\r0000"},
        writer_case{"address_record_first_above_64k", 0x18000, {17},
                    ":020000040001F9\r\n:10800000000102030405060708090A0B0C0D0E0FF8\r\n:01801000105F\r\n" + end_line,
                    "\r\t\r0000"},
        writer_case{"no_address_record_without_data", 0x18000, {}, end_line, ""},
        writer_case{"address_wraps_at_32_bits", 0xFFFFFFF0, {17},
                    ":02000004FFFFFC\r\n:10FFF000000102030405060708090A0B0C0D0E0F89\r\n:020000040000FA\r\n"
                    ":0100000010EF\r\n" +
                        end_line,
                    "\r\t\r0000"},
        // The block cut at the boundary is the last of the first chunk;
        // the counter stays one per 256 bytes.
        writer_case{"block_cut_at_the_end_of_a_chunk", 0xFF08, {256, 256, 3},
                    [] {
                        std::string image(0x203, '\0');
                        for (std::size_t i = 0; i < image.size(); ++i)
                            image[i] = static_cast<char>(i);
                        return kit::testing::crlf(kit::testing::imgcast_lines(image, 0xFF08)) + end_line;
                    }(),
                    "\r\t\r0000\r\t\r0100\r\t\r0200"},
        writer_case{"a_display_before_every_16th_record", 0, {256, 256, 1},
                    [] {
                        std::string s;
                        char line[64];
                        std::vector<unsigned char> image(0x201);
                        for (std::size_t i = 0; i < image.size(); ++i)
                            image[i] = static_cast<unsigned char>(i);
                        for (std::size_t at = 0; at < image.size(); at += 16) {
                            const int n = static_cast<int>(std::min<std::size_t>(16, image.size() - at));
                            char *end = kit::format_data_record(image.data() + at, n,
                                                                    static_cast<std::uint32_t>(at), line);
                            s += std::string(line, end - 1) + "\r\n";
                        }
                        return s + end_line;
                    }(),
                    "\r\t\r0000\r\t\r0100\r\t\r0200"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

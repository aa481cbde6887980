// recflat's check value as a boot loader reads it: each image built here
// the plain way, its CRC-32 taken by zlib, and compared byte for byte with
// what the tool wrote, for records that rise and for records laid out by
// address.
#include <zlib.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_outputs.hpp"
#include "help_texts.hpp"
#include "host_only.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"

namespace {

using namespace kit::testing;

const std::string banner = console(recflat_banner);
const std::string r16 = random_bytes(16, 71);
const std::string s16 = random_bytes(16, 72);
std::string ff(std::size_t n) { return std::string(n, '\xFF'); }

std::string srec_file(const std::vector<std::pair<std::uint32_t, std::string>> &records)
{
    std::string s;
    for (const auto &[address, data] : records)
        for (std::size_t i = 0; i < data.size(); i += 16)
            s += srec_line(2, address + static_cast<std::uint32_t>(i), data.substr(i, 16));
    return s + "S804000000FB\n";
}

// The image with zlib's CRC-32 of its first at bytes stored at at, least
// significant byte first, the image grown with fill to hold it.
std::string with_check_value(std::string image, std::size_t at, char fill = '\xFF')
{
    if (image.size() < at + 4)
        image.resize(at + 4, fill);
    const uLong crc = ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(image.data()),
                              static_cast<uInt>(at));
    for (std::size_t i = 0; i < 4; ++i)
        image[at + i] = static_cast<char>(crc >> (8 * i));
    return image;
}

struct check_case {
    const char *name;
    std::string records;
    std::vector<std::string> options;
    std::string image;  // as the tool writes it
};

void PrintTo(const check_case &c, std::ostream *os) { *os << c.name; }

std::vector<check_case> cases()
{
    const std::string two = srec_file({{0x10, r16}, {0x40, s16}});
    const std::string falling = srec_file({{0x40, s16}, {0x10, r16}});
    const std::string image = r16 + ff(0x20) + s16;
    // Records that run on for more than the counter's 4096 bytes, up to the
    // check value's place, and go on after a gap.
    const std::string long_run = random_bytes(0x3000, 73);
    const std::string runs = srec_file({{0, long_run}, {0x3010, s16}});
    const std::string runs_image = long_run + ff(16) + s16;
    return {
        {"in_a_gap", two, {"--crc32=20"}, with_check_value(image, 0x10)},
        {"just_before_a_record", two, {"--crc32=3C"}, with_check_value(image, 0x2C)},
        {"just_after_the_last_record", two, {"--crc32=50"}, with_check_value(image, 0x40)},
        {"past_the_end_the_image_grows", two, {"--crc32=0x100"}, with_check_value(image, 0xF0)},
        {"a_megabyte_of_fill_counted", srec_file({{0x10, r16}}), {"--crc32=100010"}, with_check_value(r16, 0x100000)},
        {"after_the_lead_of_start", two, {"--start=0", "--crc32=30"}, with_check_value(ff(16) + image, 0x30)},
        {"after_the_lead_of_a_bias", two, {"/8", "--crc32=50"}, with_check_value(ff(8) + image, 0x48)},
        // A negative bias shortens the first gap; the check value's place is
        // its address less the image's start all the same.
        {"after_a_negative_bias", two, {"/-8", "--crc32=30"}, with_check_value(r16 + ff(0x18) + s16, 0x18)},
        {"over_the_fill_byte", two, {"--fill=00", "--crc32=20"},
         with_check_value(r16 + std::string(0x20, '\0') + s16, 0x10, '\0')},
        {"in_the_size_tail_bytes_after_it_kept", two, {"--size=0x80", "--crc32=60"},
         with_check_value(image + ff(0x40), 0x50)},
        {"the_last_bytes_of_the_size", two, {"--crc32=0x5C", "--size=0x50"}, with_check_value(image + ff(16), 0x4C)},
        {"where_a_long_run_stops", runs, {"--crc32=3000"}, with_check_value(runs_image, 0x3000)},
        {"laid_out_in_a_gap", falling, {"--crc32=20"}, with_check_value(image, 0x10)},
        {"laid_out_past_the_end", falling, {"--crc32=0x60"}, with_check_value(image, 0x50)},
        {"laid_out_in_a_window", falling, {"--start=8", "--size=0x100", "--fill=5a", "--crc32=0xF0"},
         with_check_value(std::string(8, 'Z') + r16 + std::string(0x20, 'Z') + s16 + std::string(0xB8, 'Z'), 0xE8,
                          'Z')},
        {"laid_out_after_a_bias", falling, {"/4", "--crc32=0x3C"}, with_check_value(ff(4) + image, 0x30)},
        {"no_data_record", "S804000000FB\n", {"--start=0", "--crc32=8"}, with_check_value(ff(8), 8)},
        {"no_data_record_by_the_bias", "S804000000FB\n", {"/6", "--crc32=1234"}, with_check_value(ff(6), 6)},
    };
}

class check_value_run : public ::testing::TestWithParam<check_case> {};

TEST_P(check_value_run, stores_zlibs_crc32)
{
    const check_case &c = GetParam();
    temp_dir dir;
    dir.write("IN.MOT", c.records);
    std::vector<std::string> args = {"IN.MOT", "OUT.BIN"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const tool_result r = dir.run(RECFLAT_PATH, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, says_srec);
    EXPECT_EQ(r.err, banner + recflat_summary(c.image.size()));
    EXPECT_EQ(dir.read("OUT.BIN"), c.image);
}

INSTANTIATE_TEST_SUITE_P(recflat, check_value_run, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Intel HEX across a 64 KiB boundary, the check value at the top of it.
TEST(check_value_of_intel_hex, across_64_kib)
{
    temp_dir dir;
    const std::string data = random_bytes(0x40, 74);
    dir.write("IN.HEX", imgcast_lines(data, 0xFFE0) + ihex_address_line(4, 2) + ihex_line(0, 0, r16) + ihex_end_line);
    const tool_result r = dir.run(RECFLAT_PATH, {"IN.HEX", "OUT.BIN", "--crc32=1FFF0"});
    EXPECT_EQ(r.status, 0);
    const std::string image = with_check_value(data + ff(0xFFE0) + r16, 0x10010);
    EXPECT_EQ(r.err, banner + recflat_summary(image.size()));
    EXPECT_EQ(dir.read("OUT.BIN"), image);
}

// A pipe cannot be gone back over: the check value goes out in its place
// as the image passes it.
TEST(check_value_into_a_pipe, goes_out_in_its_place)
{
    KIT_ONLY_ON(on_host::posix);
    temp_dir dir;
    dir.write("IN.MOT", srec_file({{0x10, r16}, {0x40, s16}}));
    const tool_result r = dir.run(RECFLAT_PATH, {"IN.MOT", "/dev/stdout", "--crc32=20"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, with_check_value(r16 + ff(0x20) + s16, 0x10));
}

}  // namespace

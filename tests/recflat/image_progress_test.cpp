// The values recflat's image passes show on the progress counter: one each
// time the image passes a multiple of 4096 bytes in a record, none for a
// fill.  Drawn here with every display due, wherever standard error goes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "every_display.hpp"
#include "expect_text.hpp"
#include "recflat/image_passes.hpp"
#include "io/progress.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"
#include "io/console.hpp"
#include "io/input.hpp"
#include "io/output.hpp"
#include "run/process.hpp"

namespace {

using kit::testing::progress_text;
using kit::testing::temp_dir;

// displays is the whole text expected on standard error, so an extra display fails a row just as a
// lacking one does.
struct progress_case {
    const char *name;
    std::string records;  // S-records
    std::int32_t bias;
    std::string displays;
};

// Makes googletest print the row's name instead of its records.
void PrintTo(const progress_case &c, std::ostream *os) { *os << c.name; }

// Writes S1 records, so addresses must fit in 16 bits.
std::string srec_file(const std::vector<std::pair<std::uint32_t, std::string>> &records)
{
    std::string s;
    for (const auto &[address, data] : records)
        s += kit::testing::srec_line(1, address, data);
    return s + "S9030000FC\n";
}

std::string contiguous_records(std::uint32_t n, std::uint32_t size = 16)
{
    std::vector<std::pair<std::uint32_t, std::string>> records;
    for (std::uint32_t i = 0; i < n; ++i)
        records.push_back({i * size, std::string(size, static_cast<char>(i))});
    return srec_file(records);
}

const std::string rec = "0123456789ABCDEF";

class image_progress : public ::testing::TestWithParam<progress_case> {};

TEST_P(image_progress, shows_each_multiple_of_4096_that_a_record_passes)
{
    // kit::std_err is shared by the whole process. The test points it at a file and afterwards has
    // to close it, reset the progress clock and set the console up again, or later tests would
    // inherit that state.
    const progress_case &c = GetParam();
    temp_dir dir;
    dir.write("IN.MOT", c.records);
    kit::input in;
    kit::output image;
    in.attach(kit::testing::open_fd(dir / "IN.MOT", O_RDONLY), kit::stream_mode::text);
    image.attach(kit::testing::open_fd(dir / "OUT.BIN", O_WRONLY | O_CREAT | O_TRUNC), kit::stream_mode::binary);
    kit::std_err.attach(kit::testing::open_fd(dir / "ERR", O_WRONLY | O_CREAT | O_TRUNC));
    kit::testing::draw_every_display();

    kit::data_records records(in, kit::record_format::srec);
    const auto first = recflat::first_record_address_or_exit(records);
    ASSERT_TRUE(first.has_value());
    // The rising pass returns false when it cannot write the records in order, and the layout pass
    // then takes over. The subtraction is done in 64 bits, so a bias above the first address gives
    // a negative start instead of wrapping.
    if (!recflat::write_rising_image_or_exit(records, image, std::int64_t{*first} - c.bias, {}))
        recflat::lay_out_image_or_exit(records, image, c.bias, {});
    // Closing comes before ERR is read, so that its text is complete.
    in.close();
    image.close();
    kit::std_err.close();
    kit::set_progress_clock_for_test(nullptr);
    kit::init_console();

    EXPECT_EQ(dir.read("ERR"), c.displays);
}

// The value shown is the image size at the end of the record, not the multiple itself: 171 records
// of 24 bytes make 4104, shown as 0x1008. Reaching a multiple exactly counts, as 0x3000 does after
// 0x300 records of 16 bytes. 0xFF records stop at 0xFF0 and show nothing.
INSTANTIATE_TEST_SUITE_P(
    images, image_progress,
    ::testing::Values(
        progress_case{"every_4096", contiguous_records(0x300), 0,
                      progress_text(0x1000) + progress_text(0x2000) + progress_text(0x3000)},
        // Records of 24 bytes pass 4096 and 8192 inside the 171st and 342nd.
        progress_case{"every_4096_in_records_that_straddle_it", contiguous_records(0x180, 24), 0,
                      progress_text(0x1008) + progress_text(0x2010)},
        progress_case{"fill_passing_4096_draws_nothing", srec_file({{0, rec}, {0x2000, rec}}), 0, ""},
        progress_case{"record_crossing_4096", srec_file({{0xFF8, rec}}), 0xFF8, progress_text(0x1008)},
        progress_case{"short_of_4096", contiguous_records(0xFF), 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

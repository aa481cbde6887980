// The splitter on inputs that arrive in blocks of any size: each byte must
// reach its lane by its offset in the whole input, and the progress counter
// must show exactly what a byte-at-a-time loop shows.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "every_display.hpp"
#include "lane_expect.hpp"
#include "lane_streams.hpp"
#include "lanefork/lane_split.hpp"
#include "io/progress.hpp"
#include "run_tool.hpp"
#include "io/console.hpp"
#include "io/input.hpp"
#include "io/output.hpp"
#include "run/process.hpp"

namespace {

using lane_testing::block_source;
using lane_testing::memory_file;

// One input and the block lengths it is cut into before the splitter sees it. The expected lanes
// are worked out from the uncut input, so the cuts must make no difference to the result.
struct split_case {
    const char *name;
    std::size_t size;
    std::vector<std::size_t> blocks;
};

void PrintTo(const split_case &c, std::ostream *os) { *os << c.name; }

class lanefork_split : public ::testing::TestWithParam<split_case> {};

TEST_P(lanefork_split, lanes_counts_and_progress_match_a_byte_loop)
{
    const split_case &c = GetParam();
    std::string input = kit::testing::random_bytes(c.size, static_cast<unsigned>(c.size) + 7);
    std::string want_even;
    std::string want_odd;
    lane_testing::split_model(input, want_even, want_odd);

    // std_err is a global stream, so it is pointed at memory before split_lanes runs. Progress
    // drawn earlier than this would miss err_file.
    memory_file err_file;
    err_file.attach(kit::std_err, kit::stream_mode::text);
    kit::testing::draw_every_display();
    block_source source(lane_testing::cut(input, c.blocks));
    // The memory files are declared before the outputs attached to them, so they are destroyed
    // after them.
    memory_file even_file;
    memory_file odd_file;
    kit::input in;
    kit::output even;
    kit::output odd;
    source.attach(in);
    even_file.attach(even, kit::stream_mode::binary);
    odd_file.attach(odd, kit::stream_mode::binary);

    lanefork::lane_counts counts = lanefork::split_lanes(in, even, odd);
    // Closing the lanes and flushing std_err pushes out what is still buffered. contents() is read
    // only after that, or the ends of the texts could be missing.
    even.close();
    odd.close();
    kit::std_err.flush();
    // The progress clock is shared by the whole process, so the test setting is cleared before the
    // checks.
    kit::set_progress_clock_for_test(nullptr);

    EXPECT_EQ(even_file.contents(), want_even);
    EXPECT_EQ(odd_file.contents(), want_odd);
    EXPECT_EQ(counts.even, want_even.size());
    EXPECT_EQ(counts.odd, want_odd.size());
    // The expected progress text depends on the even lane's length alone: an input of 1023 bytes
    // has 512 even bytes and 511 odd ones.
    EXPECT_EQ(err_file.contents(), lane_testing::progress_through(want_even.size()));
}

// Blocks of 1, 2, 1, 3 bytes start at offsets 0, 1, 3, 4. A splitter that began each block with
// the even lane would send offset 1 to the wrong file.
INSTANTIATE_TEST_SUITE_P(
    lanefork, lanefork_split,
    ::testing::Values(
        split_case{"empty", 0, {}},
        split_case{"one_byte", 1, {}},
        split_case{"single_bytes", 7, {1, 1, 1, 1, 1, 1, 1}},
        split_case{"odd_blocks", 15, {3, 5, 7}},
        split_case{"even_then_odd_blocks", 14, {2, 3, 4, 5}},
        split_case{"parity_across_small_blocks", 17, {1, 2, 1, 3, 4, 1, 5}},
        // A display falls due inside a block, at its first byte, at its last.
        split_case{"display_inside_a_block", 1030, {500, 30, 500}},
        split_case{"display_at_block_start", 1026, {512, 514}},
        split_case{"display_at_block_end", 1025, {511, 2, 512}},
        split_case{"odd_length_ending_on_display", 1023, {1022, 1}},
        // Lane buffers fill while the input's parity is odd.
        split_case{"full_buffers_at_odd_parity", 262147, {65535, 65536, 1, 65535, 65536, 3}},
        split_case{"lane_buffers_nearly_full", 196608, {65534, 65536, 65536}},
        split_case{"whole_blocks", 200001, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The second argument counts pairs, not bytes: 4 pairs read 8 bytes of src and fill 4 bytes of
// each lane.
TEST(lanefork_deinterleave, takes_even_then_odd_bytes_of_each_pair)
{
    const unsigned char src[] = {0x00, 0xFF, 0x0A, 0x0D, 0x1A, 0x1A, 0xFF, 0x00};
    unsigned char even[4] = {};
    unsigned char odd[4] = {};
    lanefork::deinterleave(src, 4, even, odd);
    // The explicit length 4 is needed because the literals hold a NUL, where a plain C string
    // would end.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(even), 4), std::string("\x00\x0A\x1A\xFF", 4));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(odd), 4), std::string("\xFF\x0D\x1A\x00", 4));
}

}  // namespace

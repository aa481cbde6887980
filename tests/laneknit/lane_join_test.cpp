// The merger on lanes that arrive in blocks of any size: the output, the
// pair count and the progress counter must be exactly those of a
// byte-at-a-time loop, and the longer lane must not be read past the byte
// that the pass meeting the shorter lane's end takes from it.
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "every_display.hpp"
#include "lane_expect.hpp"
#include "laneknit/lane_join.hpp"
#include "lane_streams.hpp"
#include "io/progress.hpp"
#include "run_tool.hpp"
#include "io/console.hpp"
#include "io/input.hpp"
#include "io/output.hpp"
#include "run/process.hpp"

namespace {

using lane_testing::block_source;
using lane_testing::memory_file;

struct join_case {
    const char *name;
    std::size_t even_size;
    std::size_t odd_size;
    std::vector<std::size_t> even_blocks;
    std::vector<std::size_t> odd_blocks;
};

void PrintTo(const join_case &c, std::ostream *os) { *os << c.name; }

// What a byte-at-a-time loop leaves unread of a lane delivered in these
// blocks: it reads up to and including index last, so every block that
// begins after it stays in the source.
std::string unread_blocks(const std::vector<std::string> &blocks, std::size_t last)
{
    std::string rest;
    std::size_t start = 0;
    for (const std::string &b : blocks) {
        if (start > last)
            rest += b;
        start += b.size();
    }
    return rest;
}

class laneknit_join : public ::testing::TestWithParam<join_case> {};

TEST_P(laneknit_join, output_pairs_progress_and_reads_match_a_byte_loop)
{
    const join_case &c = GetParam();
    std::string even_bytes = kit::testing::random_bytes(c.even_size, 11);
    std::string odd_bytes = kit::testing::random_bytes(c.odd_size, 12);
    std::vector<std::string> even_blocks = lane_testing::cut(even_bytes, c.even_blocks);
    std::vector<std::string> odd_blocks = lane_testing::cut(odd_bytes, c.odd_blocks);
    std::size_t pairs = std::min(c.even_size, c.odd_size);

    memory_file err_file;
    err_file.attach(kit::std_err, kit::stream_mode::text);
    kit::testing::draw_every_display();
    block_source even_source(even_blocks);
    block_source odd_source(odd_blocks);
    memory_file out_file;
    kit::input even;
    kit::input odd;
    kit::output out;
    even_source.attach(even);
    odd_source.attach(odd);
    out_file.attach(out, kit::stream_mode::binary);

    std::uint32_t counted = laneknit::join_lanes(even, odd, out);
    out.close();
    kit::std_err.flush();
    kit::set_progress_clock_for_test(nullptr);

    EXPECT_EQ(out_file.contents(), lane_testing::join_model(even_bytes, odd_bytes));
    EXPECT_EQ(counted, pairs);
    EXPECT_EQ(err_file.contents(), lane_testing::progress_through(pairs));
    EXPECT_EQ(even_source.rest(), unread_blocks(even_blocks, pairs));
    EXPECT_EQ(odd_source.rest(), unread_blocks(odd_blocks, pairs));
}

INSTANTIATE_TEST_SUITE_P(
    laneknit, laneknit_join,
    ::testing::Values(
        join_case{"both_empty", 0, 0, {}, {}},
        join_case{"equal", 256, 256, {}, {}},
        join_case{"even_longer_by_one", 3, 2, {1, 1, 1}, {1, 1}},
        // o3 and o4 are never read.
        join_case{"odd_longer", 2, 5, {1, 1}, {1, 1, 1, 1, 1}},
        join_case{"even_empty", 0, 3, {}, {1, 2}},
        join_case{"odd_empty", 4, 0, {1, 1, 2}, {}},
        join_case{"end_at_a_block_edge", 4, 10, {2, 2}, {4, 1, 5}},
        join_case{"blocks_out_of_step", 1000, 1000, {3, 5, 7, 500}, {4, 4, 4, 300}},
        join_case{"display_on_the_last_pass", 512, 700, {256, 256}, {511, 1, 188}},
        join_case{"large_out_of_step", 140000, 140001, {65535, 1, 65535}, {1, 65536, 65536}},
        join_case{"output_buffer_nearly_full", 100000, 100000, {32767, 32768}, {32767, 32768}},
        join_case{"sixty_four_kib_each", 65536, 65536, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(laneknit_interleave, puts_the_even_byte_first)
{
    const unsigned char even[] = {0x00, 0x0A, 0x1A, 0xFF};
    const unsigned char odd[] = {0xFF, 0x0D, 0x1A, 0x00};
    unsigned char out[8] = {};
    laneknit::interleave(even, odd, 4, out);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 8),
              std::string("\x00\xFF\x0A\x0D\x1A\x1A\xFF\x00", 8));
}

}  // namespace

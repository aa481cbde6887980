// A file split by lanefork and joined by laneknit comes back byte for byte,
// whatever its length.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.hpp"

namespace {

using kit::testing::temp_dir;
using kit::testing::tool_result;

// The edges of the lanes' pair blocks and of the 64 KiB read, then a few
// lengths up to 1 MiB from a fixed seed.
std::vector<std::size_t> round_trip_sizes()
{
    std::vector<std::size_t> sizes = {0, 1, 2, 3, 511, 512, 513, 65535, 65536, 65537, 131073};
    std::mt19937 gen(2024);
    for (int i = 0; i < 5; ++i)
        sizes.push_back(gen() % (1024 * 1024 + 1));
    return sizes;
}

class lane_round_trip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(lane_round_trip, split_then_join_gives_the_file_back)
{
    const std::size_t size = GetParam();
    temp_dir dir;
    const std::string image = kit::testing::random_bytes(size, static_cast<unsigned>(size) + 1);
    dir.write("ROM.IMG", image);
    tool_result split = dir.run(LANEFORK_PATH, {"ROM.IMG"});
    ASSERT_EQ(split.status, 0) << split.err;
    tool_result join = dir.run(LANEKNIT_PATH, {"ROM.EVN", "ROM.ODD", "BACK.IMG"});
    ASSERT_EQ(join.status, 0) << join.err;
    EXPECT_TRUE(dir.read("BACK.IMG") == image);
}

INSTANTIATE_TEST_SUITE_P(sizes, lane_round_trip, ::testing::ValuesIn(round_trip_sizes()),
                         [](const auto &info) { return "bytes_" + std::to_string(info.param); });

}  // namespace

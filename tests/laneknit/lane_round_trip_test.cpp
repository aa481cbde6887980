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

TEST(lane_round_trip, split_then_join_gives_the_file_back)
{
    std::vector<std::size_t> sizes = {0, 1, 2, 3, 511, 512, 513, 65535, 65536, 65537, 131073};
    std::mt19937 gen(2024);
    for (int i = 0; i < 5; ++i)
        sizes.push_back(gen() % (1024 * 1024 + 1));
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        temp_dir dir;
        const std::string image = kit::testing::random_bytes(size, static_cast<unsigned>(size) + 1);
        dir.write("ROM.IMG", image);
        tool_result split = dir.run(LANEFORK_PATH, {"ROM.IMG"});
        ASSERT_EQ(split.status, 0) << split.err;
        tool_result join = dir.run(LANEKNIT_PATH, {"ROM.EVN", "ROM.ODD", "BACK.IMG"});
        ASSERT_EQ(join.status, 0) << join.err;
        EXPECT_TRUE(dir.read("BACK.IMG") == image);
    }
}

}  // namespace

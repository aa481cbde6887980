// The records imgcast writes, read back by the kit's own loader and, where
// it is installed, by objcopy, must give the original bytes.
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.hpp"

namespace {

using kit::testing::temp_dir;
using kit::testing::tool_result;

const std::string imgcast = IMGCAST_PATH;
const std::string recflat = RECFLAT_PATH;
const std::string objcopy = "/usr/bin/objcopy";

class imgcast_round_trip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(imgcast_round_trip, recflat_gives_the_bytes_back)
{
    std::size_t size = GetParam();
    std::string bytes = kit::testing::random_bytes(size, static_cast<unsigned>(size) + 7);
    temp_dir dir;
    dir.write("image.bin", bytes);
    tool_result to_hex = dir.run(imgcast, {"image.bin", "image.hex"});
    ASSERT_EQ(to_hex.status, 0) << to_hex.err;
    tool_result back = dir.run(recflat, {"image.hex", "back.bin"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(dir.read("back.bin") == bytes);
}

// 70000 bytes run past 0xFFFF, where the address field wraps to 0000 and
// the loader appends the records that follow on.
INSTANTIATE_TEST_SUITE_P(sizes, imgcast_round_trip,
                         ::testing::Values(0, 1, 15, 16, 17, 4096, 70000));

struct oracle_case {
    const char *name;
    std::size_t size;
    std::vector<std::string> option;
};

void PrintTo(const oracle_case &c, std::ostream *os) { *os << c.name; }

class imgcast_objcopy : public ::testing::TestWithParam<oracle_case> {};

TEST_P(imgcast_objcopy, reads_the_records_into_the_same_bytes)
{
    if (access(objcopy.c_str(), X_OK) != 0)
        GTEST_SKIP() << "objcopy is not installed";
    const oracle_case &c = GetParam();
    std::string bytes = kit::testing::random_bytes(c.size, 99);
    temp_dir dir;
    dir.write("image.bin", bytes);
    std::vector<std::string> args = {"image.bin", "image.hex"};
    args.insert(args.end(), c.option.begin(), c.option.end());
    tool_result to_hex = dir.run(imgcast, args);
    ASSERT_EQ(to_hex.status, 0) << to_hex.err;
    tool_result back = dir.run(objcopy, {"-I", "ihex", "-O", "binary", "image.hex", "back.bin"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(dir.read("back.bin") == bytes);
}

// Both cases end at 0x10000 exactly: beyond it the address field wraps,
// which only the kit's own loader reads back in order.
INSTANTIATE_TEST_SUITE_P(
    oracle, imgcast_objcopy,
    ::testing::Values(oracle_case{"all_64k", 65536, {}},
                      oracle_case{"upper_32k_at_8000", 32768, {"/8000"}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// The records imgcast writes, read back by the kit's own loader and, where
// they are installed, by objcopy and by Python's intelhex, must give the
// original bytes at the original addresses.
#include <unistd.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_only.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::hex_text;
using kit::testing::temp_dir;
using kit::testing::tool_result;

const std::string imgcast = IMGCAST_PATH;
const std::string recflat = RECFLAT_PATH;
const std::string objcopy = "/usr/bin/objcopy";
// The system's own interpreter, whose packages (python3-intelhex) a
// python3 of the user's earlier on PATH may lack.
const std::string python = "/usr/bin/python3";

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

// 70000 bytes run past 0xFFFF, where an extended address record gives the
// upper address bits.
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

// Both end at 0x10000 exactly, where the last record of the lower 64 KiB
// ends.
INSTANTIATE_TEST_SUITE_P(
    oracle, imgcast_objcopy,
    ::testing::Values(oracle_case{"all_64k", 65536, {}},
                      oracle_case{"upper_32k_at_8000", 32768, {"/8000"}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- every reader places the image where it belongs ----

// Sizes around 64 KiB from a start below it, one whose first block meets
// it, one above it, and one 16 bytes below the top of the 32-bit space,
// where the addresses wrap to 0.
struct placement_case {
    std::size_t size;
    std::uint32_t start;

    // The image runs on past 0xFFFFFFFF to address 0.
    bool wraps() const { return start + std::uint64_t{size} > 0x100000000; }
};

void PrintTo(const placement_case &c, std::ostream *os) { *os << c.size << " bytes at " << hex_text(c.start, 4); }

std::vector<placement_case> placement_cases()
{
    std::vector<placement_case> cases;
    for (std::uint32_t start : {0x0u, 0xFFF8u, 0x18000u, 0xFFFFFFF0u})
        for (std::size_t size : {0, 1, 65535, 65536, 65537, 200000})
            cases.push_back({size, start});
    return cases;
}

class imgcast_readers : public ::testing::TestWithParam<placement_case> {
protected:
    void SetUp() override
    {
        const placement_case &c = GetParam();
        bytes = kit::testing::random_bytes(c.size, static_cast<unsigned>(c.size ^ c.start));
        dir.write("image.bin", bytes);
        const tool_result r = dir.run(imgcast, {"image.bin", "image.hex", "/" + hex_text(c.start, 1)});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    temp_dir dir;
    std::string bytes;
};

TEST_P(imgcast_readers, recflat_gives_the_image_back)
{
    // recflat's image starts at the first record, which is the start
    // address: its bytes are the image's.
    const tool_result r = dir.run(recflat, {"image.hex", "back.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.read("back.bin") == bytes);
}

// The S3 records' bytes, each at its address's distance from start (32-bit,
// wrapping); false where a byte lands outside size bytes or twice.
bool place_s3_records(const std::string &records, std::uint32_t start, std::size_t size, std::string &image)
{
    image.assign(size, '\0');
    std::vector<bool> placed(size);
    std::size_t at = 0;
    while (at < records.size()) {
        std::size_t end = records.find('\n', at);
        if (end == std::string::npos)
            end = records.size();
        const std::string line = records.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, 2, "S3") != 0)
            continue;
        const auto pair = [&](std::size_t i) { return std::stoul(line.substr(2 + 2 * i, 2), nullptr, 16); };
        const std::size_t count = pair(0);
        const auto address = static_cast<std::uint32_t>(std::stoul(line.substr(4, 8), nullptr, 16));
        for (std::size_t i = 5; i < count; ++i) {
            const std::uint32_t offset = address + static_cast<std::uint32_t>(i - 5) - start;
            if (offset >= size || placed[offset])
                return false;
            placed[offset] = true;
            image[offset] = static_cast<char>(pair(i));
        }
    }
    for (bool p : placed)
        if (!p)
            return false;
    return true;
}

TEST_P(imgcast_readers, objcopy_places_the_image)
{
    KIT_ONLY_ON(kit::testing::on_host::posix);
    if (access(objcopy.c_str(), X_OK) != 0)
        GTEST_SKIP() << "objcopy is not installed";
    const placement_case &c = GetParam();
    if (c.size == 0)
        GTEST_SKIP() << "objcopy refuses a file without data";
    if (!c.wraps()) {
        const tool_result r =
            dir.run(objcopy, {"-I", "ihex", "-O", "binary", "--gap-fill", "0xff", "image.hex", "back.bin"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(dir.read("back.bin") == bytes);
        return;
    }
    // A flat image of what wraps would span 4 GiB from address 0: where
    // objcopy placed each byte shows in the S-records it writes instead.
    const tool_result r = dir.run(objcopy, {"-I", "ihex", "-O", "srec", "--srec-forceS3", "image.hex", "back.s37"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string image;
    EXPECT_TRUE(place_s3_records(dir.read("back.s37"), c.start, c.size, image));
    EXPECT_TRUE(image == bytes);
}

// Every address of the image must hold its byte, and no other address any.
const std::string intelhex_reader = R"(import sys, intelhex
records = intelhex.IntelHex(sys.argv[1])
start, size = int(sys.argv[2], 16), int(sys.argv[3])
addresses = [(start + i) & 0xFFFFFFFF for i in range(size)]
if sorted(records.addresses()) != sorted(addresses):
    sys.exit(3)
open(sys.argv[4], 'wb').write(bytes(records[a] for a in addresses))
)";

TEST_P(imgcast_readers, intelhex_places_the_image)
{
    KIT_ONLY_ON(kit::testing::on_host::posix);
    if (access(python.c_str(), X_OK) != 0 || dir.run(python, {"-c", "import intelhex"}).status != 0)
        GTEST_SKIP() << "Python's intelhex is not installed (apt-get install python3-intelhex)";
    const placement_case &c = GetParam();
    const tool_result r = dir.run(
        python, {"-c", intelhex_reader, "image.hex", hex_text(c.start, 1), std::to_string(c.size), "back.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.read("back.bin") == bytes);
}

INSTANTIATE_TEST_SUITE_P(layouts, imgcast_readers, ::testing::ValuesIn(placement_cases()), [](const auto &info) {
    return "size_" + std::to_string(info.param.size) + "_at_" + hex_text(info.param.start, 1);
});

}  // namespace

// The index of runs and the spans it gives, against a map from address to
// byte.
#include "recmerge/address_runs.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace recmerge {
namespace {

struct added {
    std::uint32_t address;
    std::string bytes;
};

// The bytes put aside in order, and the index of them.
struct aside_bytes {
    // A piece's at is an offset into this string. The index is told addresses and sizes but no
    // bytes, so add must append here for each index.add, in the same order.
    std::string all;
    piece_index index;

    void add(const added &a)
    {
        all += a.bytes;
        index.add(a.address, a.bytes.size());
    }
    read_aside reader() const
    {
        // The reader keeps a pointer to this object and not a copy of the bytes, so it must not
        // outlive the aside_bytes it came from.
        return [this](std::uint64_t at, unsigned char *out, std::size_t n) { std::memcpy(out, all.data() + at, n); };
    }
};

std::map<std::uint64_t, char> bytes_of(const std::vector<span> &spans, const std::string &all)
{
    std::map<std::uint64_t, char> m;
    for (const span &s : spans)
        for (std::uint64_t i = 0; i < s.size; ++i)
            m[s.address + i] = all[s.at + i];
    return m;
}

TEST(piece_index, grows_a_piece_that_goes_on_and_splits_at_the_top)
{
    // The second add starts where the first ends, so both are one piece of 32. The last add has 4
    // bytes below 2^32 and 4 that go on at address 0; their offset is 16 + 16 + 4 + 4 = 40.
    piece_index index;
    index.add(0x100, 16);
    index.add(0x110, 16);
    index.add(0x200, 4);
    index.add(0xFFFFFFFC, 8);
    ASSERT_EQ(index.pieces().size(), 4u);
    EXPECT_EQ(index.pieces()[0].size, 32u);
    EXPECT_EQ(index.pieces()[2].address, 0xFFFFFFFCu);
    EXPECT_EQ(index.pieces()[2].size, 4u);
    EXPECT_EQ(index.pieces()[3].address, 0u);
    EXPECT_EQ(index.pieces()[3].at, 40u);
    EXPECT_EQ(index.bytes(), 44u);
}

struct overlap_case {
    const char *name;
    std::vector<added> inputs;
    std::optional<std::uint64_t> conflict;  // with the check
};

class winning_spans_test : public ::testing::TestWithParam<overlap_case> {};

TEST_P(winning_spans_test, give_the_latest_byte_or_the_lowest_conflict)
{
    const overlap_case &c = GetParam();
    aside_bytes aside;
    // The model is written in input order, so a later byte replaces an earlier one, and addresses
    // wrap at the top as the index's do.
    std::map<std::uint64_t, char> model;
    for (const added &a : c.inputs) {
        aside.add(a);
        for (std::size_t i = 0; i < a.bytes.size(); ++i)
            model[(a.address + i) % address_space] = a.bytes[i];
    }
    std::vector<piece> pieces = aside.index.pieces();
    std::optional<std::uint64_t> none;
    const std::vector<span> spans = winning_spans(pieces, false, aside.reader(), none);
    EXPECT_FALSE(none);
    EXPECT_EQ(bytes_of(spans, aside.all), model);
    // A map would hide spans that overlap, so their order and separation are checked apart from
    // their bytes.
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].end(), spans[i].address);

    // Taken anew, so that the checked call does not depend on what the first one left in the
    // vector.
    pieces = aside.index.pieces();
    std::optional<std::uint64_t> conflict;
    winning_spans(pieces, true, aside.reader(), conflict);
    EXPECT_EQ(conflict, c.conflict);
}

// In lowest_of_several the inputs disagree at 0x17 (h, X) and at 0x13 (d, Y), and the lower is
// wanted although its input comes later. In over_the_top the bytes c and d land at 0 and 1, so X
// conflicts at 1.
INSTANTIATE_TEST_SUITE_P(
    cases, winning_spans_test,
    ::testing::Values(overlap_case{"disjoint", {{0x10, "ab"}, {0x0, "cd"}}, std::nullopt},
                      overlap_case{"same_bytes_twice", {{0x10, "abcd"}, {0x12, "cdef"}}, std::nullopt},
                      overlap_case{"later_wins", {{0x10, "abcd"}, {0x11, "xyz"}}, 0x11},
                      overlap_case{"lowest_of_several", {{0x10, "abcdefgh"}, {0x16, "gX"}, {0x12, "cY"}}, 0x13},
                      overlap_case{"inside_a_long_run", {{0x0, std::string(300, 'a')}, {0x100, "aab"}}, 0x102},
                      overlap_case{"three_deep", {{0x0, "aaaa"}, {0x1, "aa"}, {0x1, "ab"}}, 0x2},
                      overlap_case{"over_the_top", {{0xFFFFFFFE, "abcd"}, {0x0, "cX"}}, 0x1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(windows, crop_exclude_and_move)
{
    std::vector<span> spans = {{0x10, 0x20, 0}, {0x40, 0x10, 0x20}};
    keep_only(spans, {0x18, 0x30});
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].address, 0x18u);
    EXPECT_EQ(spans[0].at, 0x8u);
    EXPECT_EQ(spans[1].size, 0x8u);
    // Cutting 0x20 to 0x23 out of 0x18 to 0x2F leaves two spans; the upper starts 0x14 bytes into
    // the first span's original bytes.
    cut_out(spans, {0x20, 0x4});
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[1].address, 0x24u);
    EXPECT_EQ(spans[1].at, 0x14u);
    // The answer is the address before the move: 0x18 - 0x19 falls below 0, while 0x47 +
    // 0xFFFFFFB9 is the first sum past the top.
    EXPECT_EQ(lowest_unmovable(spans, -0x19), 0x18u);
    EXPECT_EQ(lowest_unmovable(spans, -0x18), std::nullopt);
    EXPECT_EQ(lowest_unmovable(spans, 0xFFFFFFC0), 0x40u);
    EXPECT_EQ(lowest_unmovable(spans, 0xFFFFFFB9), 0x47u);
    EXPECT_EQ(lowest_unmovable(spans, 0xFFFFFFB8), std::nullopt);
    move_by(spans, 0x100);
    EXPECT_EQ(spans[0].address, 0x118u);
    // After the move the gap is 0x120 to 0x123, so a window of exactly those four addresses holds
    // nothing.
    EXPECT_EQ(lowest_held(spans, {0x11E, 4}), 0x11Eu);
    EXPECT_EQ(lowest_held(spans, {0x120, 4}), std::nullopt);
}

}  // namespace
}  // namespace recmerge

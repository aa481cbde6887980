#include "lanefork/lane_split.hpp"

#include <algorithm>

#include "io/progress.hpp"

namespace lanefork {

namespace {

// The counter shows before every 256th pass, a pass moving one byte of
// each lane.  Data moves in chunks that begin where a display is due, so
// that each display is drawn just before the bytes it stands for.
constexpr std::uint64_t passes_per_display = 256;

void show_pass(std::uint64_t pass)
{
    kit::show_progress(static_cast<std::int32_t>(static_cast<std::uint32_t>(pass)));
}

// m passes of src, one byte of each lane a pass, to the lanes' dst, the
// count known when compiled so that a pass is unrolled (for two lanes the
// loop is the split of a pair).
template <std::size_t count>
void unweave_passes(const unsigned char *src, std::size_t m, unsigned char *const *lanes)
{
    unsigned char *dst[count];
    for (std::size_t lane = 0; lane < count; ++lane)
        dst[lane] = lanes[lane];
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t lane = 0; lane < count; ++lane)
            dst[lane][i] = src[i * count + lane];
}

using lane_unweave = void (*)(const unsigned char *, std::size_t, unsigned char *const *);

lane_unweave unweave_for(std::size_t count)
{
    static constexpr lane_unweave by_count[] = {nullptr,            nullptr,            unweave_passes<2>,
                                                unweave_passes<3>, unweave_passes<4>, unweave_passes<5>,
                                                unweave_passes<6>, unweave_passes<7>, unweave_passes<8>};
    return by_count[count];
}

// Sends each byte of a block to its lane by its offset in the whole input,
// so that blocks of any size, a pass cut by a block's end included, may
// follow each other.
class lane_splitter {
public:
    explicit lane_splitter(std::span<kit::output *const> lanes)
        : lanes_(lanes), count_(lanes.size()), unweave_(unweave_for(lanes.size()))
    {
    }

    void take(const unsigned char *data, std::size_t n);

    std::uint64_t taken() const { return taken_; }
    std::uint64_t count() const { return count_; }
    // Passes begun: a last pass that is not whole counts.
    std::uint64_t passes() const { return (taken_ + count_ - 1) / count_; }
    std::vector<std::uint32_t> lane_counts() const;

private:
    void put_single_bytes(const unsigned char *data, std::size_t &used, std::size_t end);
    void unweave_passes_to_lanes(const unsigned char *data, std::size_t used, std::size_t passes);

    std::span<kit::output *const> lanes_;
    std::size_t count_;
    lane_unweave unweave_;
    std::uint64_t taken_ = 0;
};

// Bytes one at a time, each to its lane, from used up to end.
void lane_splitter::put_single_bytes(const unsigned char *data, std::size_t &used, std::size_t end)
{
    for (; used < end; ++used)
        lanes_[(taken_ + used) % count_]->put(data[used]);
}

// Whole passes from data + used, the first byte of each in lane 0.
void lane_splitter::unweave_passes_to_lanes(const unsigned char *data, std::size_t used, std::size_t passes)
{
    while (passes > 0) {
        const std::size_t m = std::min(passes, kit::output::most_contiguous);
        unsigned char *rooms[most_lanes];
        for (std::size_t lane = 0; lane < count_; ++lane)
            rooms[lane] = lanes_[lane]->room_for(m);
        unweave_(data + used, m, rooms);
        for (std::size_t lane = 0; lane < count_; ++lane)
            lanes_[lane]->commit(m);
        used += m * count_;
        passes -= m;
    }
}

void lane_splitter::take(const unsigned char *data, std::size_t n)
{
    std::size_t used = 0;
    // A pass cut by the end of the block before goes on first.
    const std::size_t cut = static_cast<std::size_t>((count_ - taken_ % count_) % count_);
    put_single_bytes(data, used, std::min(n, cut));
    const std::size_t passes = (n - used) / count_;
    unweave_passes_to_lanes(data, used, passes);
    used += passes * count_;
    put_single_bytes(data, used, n);
    taken_ += n;
}

std::vector<std::uint32_t> lane_splitter::lane_counts() const
{
    std::vector<std::uint32_t> counts(count_);
    for (std::size_t lane = 0; lane < count_; ++lane)
        counts[lane] = static_cast<std::uint32_t>(taken_ / count_ + (lane < taken_ % count_ ? 1 : 0));
    return counts;
}

}  // namespace

void deinterleave(const unsigned char *src, std::size_t pairs, unsigned char *even, unsigned char *odd)
{
    unsigned char *const lanes[] = {even, odd};
    unweave_passes<2>(src, pairs, lanes);
}

lane_counts split_lanes(kit::input &in, kit::output &even, kit::output &odd)
{
    kit::output *const lanes[] = {&even, &odd};
    const std::vector<std::uint32_t> counts = split_into_lanes(in, lanes);
    return {counts[0], counts[1]};
}

std::vector<std::uint32_t> split_into_lanes(kit::input &in, std::span<kit::output *const> lanes)
{
    lane_splitter splitter(lanes);
    const std::uint64_t chunk = splitter.count() * passes_per_display;
    const unsigned char *data = nullptr;
    for (;;) {
        // Pass p begins with its display and then reads its first byte, so
        // a read that fails still follows every display due before it.
        if (splitter.taken() % chunk == 0)
            show_pass(splitter.taken() / splitter.count());
        const std::size_t n = in.available(data);
        if (n == 0)
            break;
        const auto k = static_cast<std::size_t>(std::min<std::uint64_t>(n, chunk - splitter.taken() % chunk));
        splitter.take(data, k);
        in.skip(k);
    }
    // A last pass that is not whole is one past the last whole one, and so
    // no chunk begins with it.
    if (splitter.taken() % splitter.count() != 0 && splitter.passes() % passes_per_display == 0)
        show_pass(splitter.passes());
    return splitter.lane_counts();
}

}  // namespace lanefork

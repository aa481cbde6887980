#include "lanefork/lane_split.hpp"

#include <algorithm>

#include "io/progress.hpp"

namespace lanefork {

namespace {

// The counter shows before every 256th pass, a pass moving one byte of
// each lane.  Data moves in chunks that begin where a display is due, so
// that each display is drawn just before the bytes it stands for.
constexpr std::uint64_t passes_per_display = 256;
constexpr std::uint64_t chunk_bytes = 2 * passes_per_display;

// Sends each byte to its lane by its offset in the whole input, so blocks of
// any size, odd ones included, may follow each other.
class lane_splitter {
public:
    lane_splitter(kit::output &even, kit::output &odd) : even_(even), odd_(odd) {}

    void take(const unsigned char *data, std::size_t n);

    std::uint64_t taken() const { return taken_; }
    std::uint64_t even_count() const { return (taken_ + 1) / 2; }
    std::uint64_t odd_count() const { return taken_ / 2; }

private:
    kit::output &even_;
    kit::output &odd_;
    std::uint64_t taken_ = 0;
};

void show_pass(std::uint64_t pass)
{
    kit::show_progress(static_cast<std::int32_t>(static_cast<std::uint32_t>(pass)));
}

}  // namespace

void deinterleave(const unsigned char *src, std::size_t pairs, unsigned char *even,
                  unsigned char *odd)
{
    for (std::size_t i = 0; i < pairs; ++i) {
        even[i] = src[2 * i];
        odd[i] = src[2 * i + 1];
    }
}

void lane_splitter::take(const unsigned char *data, std::size_t n)
{
    std::size_t used = 0;
    // A pair cut by the end of the block before: its odd byte comes first.
    if (n > 0 && taken_ % 2 == 1) {
        odd_.put(data[0]);
        used = 1;
    }
    std::size_t pairs = (n - used) / 2;
    while (pairs > 0) {
        const std::size_t k = std::min(pairs, kit::output::most_contiguous);
        deinterleave(data + used, k, even_.room_for(k), odd_.room_for(k));
        even_.commit(k);
        odd_.commit(k);
        used += 2 * k;
        pairs -= k;
    }
    if (used < n)
        even_.put(data[used]);
    taken_ += n;
}

lane_counts split_lanes(kit::input &in, kit::output &even, kit::output &odd)
{
    lane_splitter lanes(even, odd);
    const unsigned char *data = nullptr;
    for (;;) {
        // Pass p begins with its display and then reads byte 2p, so a read
        // that fails still follows every display due before it.
        if (lanes.taken() % chunk_bytes == 0)
            show_pass(lanes.taken() / 2);
        const std::size_t n = in.available(data);
        if (n == 0)
            break;
        const auto k = static_cast<std::size_t>(std::min<std::uint64_t>(n, chunk_bytes - lanes.taken() % chunk_bytes));
        lanes.take(data, k);
        in.skip(k);
    }
    // After an odd length the pass that meets the end is one past the last
    // pair, and so no chunk begins with it.
    if (lanes.taken() % 2 == 1 && lanes.even_count() % passes_per_display == 0)
        show_pass(lanes.even_count());
    return {static_cast<std::uint32_t>(lanes.even_count()),
            static_cast<std::uint32_t>(lanes.odd_count())};
}

namespace {

// Byte lane, lane + count, ... of m passes, the stride known when compiled
// so that the copy is unrolled.
template <std::size_t count>
void gather_lane(const unsigned char *src, std::size_t m, unsigned char *dst)
{
    for (std::size_t i = 0; i < m; ++i)
        dst[i] = src[i * count];
}

using lane_gather = void (*)(const unsigned char *, std::size_t, unsigned char *);

lane_gather gather_for(std::size_t count)
{
    static constexpr lane_gather by_count[] = {nullptr,        nullptr,        gather_lane<2>, gather_lane<3>,
                                               gather_lane<4>, gather_lane<5>, gather_lane<6>, gather_lane<7>,
                                               gather_lane<8>};
    return by_count[count];
}

}  // namespace

std::vector<std::uint32_t> split_into_lanes(kit::input &in, std::span<kit::output *const> lanes)
{
    const std::size_t count = lanes.size();
    const lane_gather gather = gather_for(count);
    const std::uint64_t chunk = count * passes_per_display;
    std::uint64_t taken = 0;
    const unsigned char *data = nullptr;
    for (;;) {
        if (taken % chunk == 0)
            show_pass(taken / count);
        const std::size_t n = in.available(data);
        if (n == 0)
            break;
        const auto k = static_cast<std::size_t>(std::min<std::uint64_t>(n, chunk - taken % chunk));
        std::size_t used = 0;
        // A pass cut by the end of the block before goes on first.
        for (; used < k && (taken + used) % count != 0; ++used)
            lanes[(taken + used) % count]->put(data[used]);
        for (std::size_t passes = (k - used) / count; passes > 0;) {
            const std::size_t m = std::min(passes, kit::output::most_contiguous);
            for (std::size_t lane = 0; lane < count; ++lane) {
                gather(data + used + lane, m, lanes[lane]->room_for(m));
                lanes[lane]->commit(m);
            }
            used += m * count;
            passes -= m;
        }
        for (; used < k; ++used)
            lanes[(taken + used) % count]->put(data[used]);
        taken += k;
        in.skip(k);
    }
    // A last pass that is not whole is one past the last whole one, and so
    // no chunk begins with it.
    const std::uint64_t passes = (taken + count - 1) / count;
    if (taken % count != 0 && passes % passes_per_display == 0)
        show_pass(passes);
    std::vector<std::uint32_t> counts(count);
    for (std::size_t lane = 0; lane < count; ++lane)
        counts[lane] = static_cast<std::uint32_t>(taken / count + (lane < taken % count ? 1 : 0));
    return counts;
}

}  // namespace lanefork

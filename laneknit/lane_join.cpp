#include "laneknit/lane_join.hpp"

#include <algorithm>
#include <vector>

#include "io/progress.hpp"

namespace laneknit {
namespace {

// The counter shows before every 256th pass, a pass moving one byte of
// each lane.  Pairs move in chunks that begin where a display is due, so
// that each display is drawn just before the bytes it stands for.
constexpr std::uint64_t passes_per_display = 256;

void write_pairs(const unsigned char *even, const unsigned char *odd, std::size_t pairs,
                 kit::output &out)
{
    while (pairs > 0) {
        const std::size_t k = std::min(pairs, kit::output::most_contiguous / 2);
        interleave(even, odd, k, out.room_for(2 * k));
        out.commit(2 * k);
        even += k;
        odd += k;
        pairs -= k;
    }
}

}  // namespace

void interleave(const unsigned char *even, const unsigned char *odd, std::size_t pairs,
                unsigned char *dst)
{
    for (std::size_t i = 0; i < pairs; ++i) {
        dst[2 * i] = even[i];
        dst[2 * i + 1] = odd[i];
    }
}

std::uint32_t join_lanes(kit::input &even, kit::input &odd, kit::output &out)
{
    std::uint64_t pairs = 0;
    for (;;) {
        // Each pass shows its display, then reads the even lane and then the
        // odd one, also after the even lane ended: a failing read follows
        // the same displays and reads as it would byte by byte.
        if (pairs % passes_per_display == 0)
            kit::show_progress(static_cast<std::int32_t>(static_cast<std::uint32_t>(pairs)));
        const unsigned char *even_data = nullptr;
        const unsigned char *odd_data = nullptr;
        const std::size_t even_n = even.available(even_data);
        const std::size_t odd_n = odd.available(odd_data);
        if (even_n == 0 || odd_n == 0) {
            // The pass that meets an end still writes the byte it got from
            // the longer lane; the rest of that lane is never read.
            if (even_n > 0)
                out.put(even_data[0]);
            if (odd_n > 0)
                out.put(odd_data[0]);
            break;
        }
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>({even_n, odd_n, passes_per_display - pairs % passes_per_display}));
        write_pairs(even_data, odd_data, n, out);
        even.skip(n);
        odd.skip(n);
        pairs += n;
    }
    return static_cast<std::uint32_t>(pairs);
}

namespace {

// One lane's m bytes to every count-th byte of dst, the stride known when
// compiled so that the copy is unrolled.
template <std::size_t count>
void scatter_lane(const unsigned char *src, std::size_t m, unsigned char *dst)
{
    for (std::size_t i = 0; i < m; ++i)
        dst[i * count] = src[i];
}

using lane_scatter = void (*)(const unsigned char *, std::size_t, unsigned char *);

lane_scatter scatter_for(std::size_t count)
{
    static constexpr lane_scatter by_count[] = {nullptr,         nullptr,         scatter_lane<2>, scatter_lane<3>,
                                                scatter_lane<4>, scatter_lane<5>, scatter_lane<6>, scatter_lane<7>,
                                                scatter_lane<8>};
    return by_count[count];
}

}  // namespace

std::uint32_t join_all_lanes(std::span<kit::input *const> lanes, kit::output &out)
{
    const std::size_t count = lanes.size();
    const lane_scatter scatter = scatter_for(count);
    std::uint64_t rounds = 0;
    std::vector<const unsigned char *> data(count);
    std::vector<std::size_t> held(count);
    for (;;) {
        // Each round shows its display, then reads every lane in order, also
        // after one of them ended.
        if (rounds % passes_per_display == 0)
            kit::show_progress(static_cast<std::int32_t>(static_cast<std::uint32_t>(rounds)));
        std::uint64_t n = passes_per_display - rounds % passes_per_display;
        for (std::size_t lane = 0; lane < count; ++lane) {
            held[lane] = lanes[lane]->available(data[lane]);
            n = std::min<std::uint64_t>(n, held[lane]);
        }
        if (n == 0) {
            // The round that meets an end still writes the byte of each lane
            // that has one; the rest of those lanes is never read.
            for (std::size_t lane = 0; lane < count; ++lane)
                if (held[lane] > 0)
                    out.put(data[lane][0]);
            break;
        }
        for (std::size_t done = 0; done < n;) {
            const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(n - done), kit::output::most_contiguous / count);
            unsigned char *dst = out.room_for(m * count);
            for (std::size_t lane = 0; lane < count; ++lane)
                scatter(data[lane] + done, m, dst + lane);
            out.commit(m * count);
            done += m;
        }
        for (std::size_t lane = 0; lane < count; ++lane)
            lanes[lane]->skip(static_cast<std::size_t>(n));
        rounds += n;
    }
    return static_cast<std::uint32_t>(rounds);
}

}  // namespace laneknit

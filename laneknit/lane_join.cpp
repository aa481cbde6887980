#include "laneknit/lane_join.hpp"

#include <algorithm>
#include <vector>

#include "io/progress.hpp"

namespace laneknit {
namespace {

// The counter shows before every 256th pass, a pass moving one byte of
// each lane.  Passes move in chunks that begin where a display is due, so
// that each display is drawn just before the bytes it stands for.
constexpr std::uint64_t passes_per_display = 256;

// m passes, bytes from..from + m of each lane, one byte of each lane in
// lane order a pass, the count known when compiled so that a pass is
// unrolled (for two lanes the loop is the interleave of a pair).
template <std::size_t count>
void weave_passes(const unsigned char *const *lanes, std::size_t from, std::size_t m, unsigned char *dst)
{
    const unsigned char *src[count];
    for (std::size_t lane = 0; lane < count; ++lane)
        src[lane] = lanes[lane] + from;
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t lane = 0; lane < count; ++lane)
            dst[i * count + lane] = src[lane][i];
}

using lane_weave = void (*)(const unsigned char *const *, std::size_t, std::size_t, unsigned char *);

lane_weave weave_for(std::size_t count)
{
    static constexpr lane_weave by_count[] = {nullptr,          nullptr,          weave_passes<2>, weave_passes<3>,
                                              weave_passes<4>, weave_passes<5>, weave_passes<6>, weave_passes<7>,
                                              weave_passes<8>};
    return by_count[count];
}

// The bytes each lane holds in its buffer now, read in lane order (also
// after one of them ended), and how many whole passes they give, up to
// limit.
std::uint64_t buffered_passes(std::span<kit::input *const> lanes, std::vector<const unsigned char *> &data,
                              std::vector<std::size_t> &held, std::uint64_t limit)
{
    std::uint64_t n = limit;
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
        held[lane] = lanes[lane]->available(data[lane]);
        n = std::min<std::uint64_t>(n, held[lane]);
    }
    return n;
}

// n passes out of the lanes' buffers into out, then dropped from them.
void write_passes(std::span<kit::input *const> lanes, const std::vector<const unsigned char *> &data,
                  std::size_t n, lane_weave weave, kit::output &out)
{
    const std::size_t count = lanes.size();
    for (std::size_t done = 0; done < n;) {
        const std::size_t m = std::min(n - done, kit::output::most_contiguous / count);
        weave(data.data(), done, m, out.room_for(m * count));
        out.commit(m * count);
        done += m;
    }
    for (kit::input *lane : lanes)
        lane->skip(n);
}

}  // namespace

void interleave(const unsigned char *even, const unsigned char *odd, std::size_t pairs, unsigned char *dst)
{
    const unsigned char *const lanes[] = {even, odd};
    weave_passes<2>(lanes, 0, pairs, dst);
}

std::uint32_t join_lanes(kit::input &even, kit::input &odd, kit::output &out)
{
    kit::input *const lanes[] = {&even, &odd};
    return join_all_lanes(lanes, out);
}

std::uint32_t join_all_lanes(std::span<kit::input *const> lanes, kit::output &out)
{
    const std::size_t count = lanes.size();
    const lane_weave weave = weave_for(count);
    std::uint64_t rounds = 0;
    std::vector<const unsigned char *> data(count);
    std::vector<std::size_t> held(count);
    for (;;) {
        // Each round shows its display, then reads every lane in order, also
        // after one of them ended: a failing read follows the same displays
        // and reads as it would byte by byte.
        if (rounds % passes_per_display == 0)
            kit::show_progress(static_cast<std::int32_t>(static_cast<std::uint32_t>(rounds)));
        const std::uint64_t n = buffered_passes(lanes, data, held, passes_per_display - rounds % passes_per_display);
        if (n == 0) {
            // The round that meets an end still writes the byte of each lane
            // that has one; the rest of those lanes is never read.
            for (std::size_t lane = 0; lane < count; ++lane)
                if (held[lane] > 0)
                    out.put(data[lane][0]);
            break;
        }
        write_passes(lanes, data, static_cast<std::size_t>(n), weave, out);
        rounds += n;
    }
    return static_cast<std::uint32_t>(rounds);
}

}  // namespace laneknit

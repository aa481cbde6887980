#include "lane_split.hpp"

#include <algorithm>

#include "progress.hpp"

namespace lanefork {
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
        std::size_t even_room = 0;
        std::size_t odd_room = 0;
        unsigned char *even_dst = even_.reserve(1, &even_room);
        unsigned char *odd_dst = odd_.reserve(1, &odd_room);
        std::size_t k = std::min({pairs, even_room, odd_room});
        deinterleave(data + used, k, even_dst, odd_dst);
        even_.commit(k);
        odd_.commit(k);
        used += 2 * k;
        pairs -= k;
    }
    if (used < n)
        even_.put(data[used]);
    taken_ += n;
}

lane_counts split_lanes(kit::stream &in, kit::stream &even, kit::stream &odd)
{
    lane_splitter lanes(even, odd);
    kit::pass_progress marks;
    const unsigned char *data = nullptr;
    for (;;) {
        // Pass p begins with its display and then reads byte 2p, so a read
        // that fails still follows every display due before it.
        marks.show_through(lanes.taken() / 2);
        std::size_t n = in.available(data);
        if (n == 0)
            break;
        marks.show_through((lanes.taken() + n - 1) / 2);
        lanes.take(data, n);
        in.consume(n);
    }
    // The pass that meets the end: after an odd length it is one more.
    marks.show_through(lanes.even_count());
    return {static_cast<std::uint32_t>(lanes.even_count()),
            static_cast<std::uint32_t>(lanes.odd_count())};
}

}  // namespace lanefork

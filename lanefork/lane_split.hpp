// Splitting a byte stream into its even and its odd byte lanes.
#ifndef LANEFORK_LANE_SPLIT_HPP
#define LANEFORK_LANE_SPLIT_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "io/input.hpp"
#include "io/output.hpp"

namespace lanefork {

// The most lanes a run splits into (--lanes).
inline constexpr std::size_t most_lanes = 8;

// pairs bytes of each lane out of 2 * pairs interleaved bytes.
void deinterleave(const unsigned char *src, std::size_t pairs, unsigned char *even,
                  unsigned char *odd);

// The counts as the summary prints them: 32-bit, wrapping.
struct lane_counts {
    std::uint32_t even = 0;
    std::uint32_t odd = 0;
};

// Copies the whole input into its lanes (--lanes, 2 to 8): lane k takes
// bytes k, k + lanes.size(), ..., a pass moving one byte to each lane, with
// the progress counter before every 256th pass, the pass that meets the end
// included.  The count of each lane, 32-bit and wrapping, in lane order.
std::vector<std::uint32_t> split_into_lanes(kit::input &in, std::span<kit::output *const> lanes);

// split_into_lanes() for the even and the odd lane.
lane_counts split_lanes(kit::input &in, kit::output &even, kit::output &odd);

}  // namespace lanefork

#endif

// Joining an even and an odd byte lane into one byte stream.
#ifndef LANEKNIT_LANE_JOIN_HPP
#define LANEKNIT_LANE_JOIN_HPP

#include <cstddef>
#include <cstdint>
#include <span>

#include "io/input.hpp"
#include "io/output.hpp"

namespace laneknit {

// 2 * pairs bytes out of pairs bytes of each lane, the even byte first.
void interleave(const unsigned char *even, const unsigned char *odd, std::size_t pairs,
                unsigned char *dst);

// The lanes (--lanes, 2 to 8) into one stream: round after round, a byte
// of each lane in lane order, while every lane has one, then one more round
// with the byte of each lane that still has one, with the progress counter
// before every 256th round, the round that meets an end included.  Nothing
// past that round is asked of any lane.  Returns the whole rounds, 32-bit
// and wrapping as the summary prints them.
std::uint32_t join_all_lanes(std::span<kit::input *const> lanes, kit::output &out);

// join_all_lanes() for the even and the odd lane: the pairs.
std::uint32_t join_lanes(kit::input &even, kit::input &odd, kit::output &out);

}  // namespace laneknit

#endif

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

// Writes the complete pairs and, where one lane is longer, its next byte,
// with the progress counter before every 256th pass, the pass that meets
// an end included.  Nothing past that byte of the longer lane is asked for.
// Returns the pairs, 32-bit and wrapping as the summary prints them.
std::uint32_t join_lanes(kit::input &even, kit::input &odd, kit::output &out);

// The same for any number of lanes (--lanes): round after round, a byte of
// each lane in lane order, while every lane has one, then one more round
// with the byte of each lane that still has one.  Returns the whole rounds.
std::uint32_t join_all_lanes(std::span<kit::input *const> lanes, kit::output &out);

}  // namespace laneknit

#endif

// Splitting a byte stream into its even and its odd byte lanes.
#ifndef LANEFORK_LANE_SPLIT_HPP
#define LANEFORK_LANE_SPLIT_HPP

#include <cstddef>
#include <cstdint>

#include "input.hpp"
#include "output.hpp"

namespace lanefork {

// pairs bytes of each lane out of 2 * pairs interleaved bytes.
void deinterleave(const unsigned char *src, std::size_t pairs, unsigned char *even,
                  unsigned char *odd);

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

// The counts as the summary prints them: 32-bit, wrapping.
struct lane_counts {
    std::uint32_t even = 0;
    std::uint32_t odd = 0;
};

// Copies the whole input into the two lanes with the progress counter
// before every 256th pass, the pass that meets the end included.
lane_counts split_lanes(kit::input &in, kit::output &even, kit::output &odd);

}  // namespace lanefork

#endif

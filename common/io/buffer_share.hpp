// The large buffers of streams that go side by side (the lanes of a run):
// they share the 1 MiB that one stream would have, so that a run's memory
// stays the same whatever the number of lanes.
#ifndef KIT_BUFFER_SHARE_HPP
#define KIT_BUFFER_SHARE_HPP

#include <algorithm>
#include <cstddef>

namespace kit {

// One of streams' share of whole bytes, in whole 64 KiB pieces, at least
// one.
constexpr std::size_t large_share(std::size_t whole, std::size_t streams)
{
    constexpr std::size_t piece = 64 * 1024;
    return std::max(piece, whole / std::max<std::size_t>(streams, 1) / piece * piece);
}

}  // namespace kit

#endif

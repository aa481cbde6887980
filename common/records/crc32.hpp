#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// The CRC-32 of zlib, gzip and PNG: polynomial 0x04C11DB7 with its bits
// reflected, initial value and final XOR 0xFFFFFFFF ("123456789" gives
// 0xCBF43926).  A boot loader checks its image with it, so a gap counts as
// its fill bytes: add_fill() takes any count in time that grows with the
// count's number of bits, not with the count, since a gap may span
// gigabytes.
class crc32 {
public:
    void add(const unsigned char *data, std::size_t size);
    void add_fill(unsigned char byte, std::uint64_t count);
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

// The check value as a boot loader stores it: least significant byte first.
inline void store_crc32_le(std::uint32_t value, unsigned char out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace kit

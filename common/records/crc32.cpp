#include "records/crc32.hpp"

#include <array>

namespace kit {
namespace {

constexpr std::uint32_t reflected_polynomial = 0xEDB88320u;

// Eight tables, so that eight bytes are taken with one load each
// (slicing by eight): the byte-wise loop runs at a fifth of the speed.
using crc_tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr crc_tables make_tables()
{
    crc_tables t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? reflected_polynomial ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (std::size_t n = 0; n < 256; ++n)
        for (std::size_t k = 1; k < 8; ++k)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}

constexpr crc_tables tables = make_tables();

std::uint32_t step(std::uint32_t state, unsigned char byte)
{
    return (state >> 8) ^ tables[0][(state ^ byte) & 0xFF];
}

// The register's change over n fill bytes is affine: s -> M s ^ c, with M
// the n-th power of the one-byte shift.  M is held as its 32 columns.
struct affine_step {
    std::array<std::uint32_t, 32> columns;
    std::uint32_t constant;

    std::uint32_t apply_linear(std::uint32_t s) const
    {
        std::uint32_t r = 0;
        for (int bit = 0; s != 0; ++bit, s >>= 1)
            if (s & 1)
                r ^= columns[bit];
        return r;
    }
    std::uint32_t apply(std::uint32_t s) const { return apply_linear(s) ^ constant; }
};

// first, then second.
affine_step then(const affine_step &first, const affine_step &second)
{
    affine_step r{};
    for (int bit = 0; bit < 32; ++bit)
        r.columns[bit] = second.apply_linear(first.columns[bit]);
    r.constant = second.apply(first.constant);
    return r;
}

affine_step one_fill_byte(unsigned char byte)
{
    affine_step r{};
    for (int bit = 0; bit < 32; ++bit)
        r.columns[bit] = step(std::uint32_t{1} << bit, 0);
    r.constant = step(0, byte);
    return r;
}

}  // namespace

void crc32::add(const unsigned char *data, std::size_t size)
{
    std::uint32_t s = state_;
    while (size >= 8) {
        const std::uint32_t lo = s ^ (std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                                      std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24);
        s = tables[7][lo & 0xFF] ^ tables[6][(lo >> 8) & 0xFF] ^ tables[5][(lo >> 16) & 0xFF] ^
            tables[4][lo >> 24] ^ tables[3][data[4]] ^ tables[2][data[5]] ^ tables[1][data[6]] ^
            tables[0][data[7]];
        data += 8;
        size -= 8;
    }
    while (size-- > 0)
        s = step(s, *data++);
    state_ = s;
}

void crc32::add_fill(unsigned char byte, std::uint64_t count)
{
    if (count < 4096) {
        while (count-- > 0)
            state_ = step(state_, byte);
        return;
    }
    affine_step power = one_fill_byte(byte);
    std::uint32_t s = state_;
    for (; count != 0; count >>= 1) {
        if (count & 1)
            s = power.apply(s);
        if (count > 1)
            power = then(power, power);
    }
    state_ = s;
}

}  // namespace kit

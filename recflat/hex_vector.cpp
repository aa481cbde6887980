// decode_hex() 16 pairs at a time with SSSE3 where the processor has it,
// chosen once as the process starts.  The portable decoder stays the
// reference: tests hold this one to it on every pair and on generated runs.
#include "hex_record.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace recflat {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Which characters are hex digits, from their two halves: a bit that both
// the high and the low half's entries set.  0x30-0x39 take bit 0, 0x41-0x46
// and 0x61-0x66 bit 1; a byte of 0x80 or more has no high-half entry.
__attribute__((target("ssse3"))) inline __m128i nibble_table(const unsigned char (&t)[16])
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(t));
}

constexpr unsigned char high_half_class[16] = {0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr unsigned char low_half_class[16] = {1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0};
// What a letter adds to its low half: A-F and a-f are 1-6, worth 10-15.
constexpr unsigned char high_half_add[16] = {0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Zeros, then ones: 16 bytes from r on keep the last r bytes of a vector.
constexpr unsigned char last_bytes_mask[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct tables {
    __m128i high_class, low_class, high_add, low_half, weights;
};

// 16 characters: their digit values, and in bad the bytes that are no digit.
__attribute__((target("ssse3"))) inline __m128i digit_values(__m128i v, const tables &t, __m128i &bad)
{
    const __m128i low = _mm_and_si128(v, t.low_half);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), t.low_half);
    // A byte at or above 0x80 looks its high half up with the top bit set,
    // which gives 0: never a digit.
    const __m128i high_index = _mm_or_si128(high, _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0x80))));
    const __m128i cls = _mm_and_si128(_mm_shuffle_epi8(t.high_class, high_index), _mm_shuffle_epi8(t.low_class, low));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi8(cls, _mm_setzero_si128()));
    return _mm_add_epi8(low, _mm_shuffle_epi8(t.high_add, high));
}

// 32 characters into 16 bytes at out, the bytes that summed keeps added to
// sums.
__attribute__((target("ssse3"))) inline void decode_32(const char *text, unsigned char *out, const tables &t,
                                                       __m128i summed, __m128i &sums, __m128i &bad)
{
    const __m128i a = digit_values(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text)), t, bad);
    const __m128i b = digit_values(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16)), t, bad);
    // Each pair: 16 times its first digit plus its second, in 16 bits.
    const __m128i bytes = _mm_packus_epi16(_mm_maddubs_epi16(a, t.weights), _mm_maddubs_epi16(b, t.weights));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), bytes);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(bytes, summed), _mm_setzero_si128()));
}

__attribute__((target("ssse3"))) bool decode_hex_ssse3(const char *text, std::size_t n, unsigned char *out,
                                                       unsigned &sum)
{
    const tables t = {nibble_table(high_half_class), nibble_table(low_half_class), nibble_table(high_half_add),
                      _mm_set1_epi8(0x0F), _mm_set1_epi16(0x0110)};
    __m128i sums = _mm_setzero_si128();
    __m128i bad = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + vector_hex_pairs <= n; i += vector_hex_pairs)
        decode_32(text + 2 * i, out + i, t, _mm_set1_epi8(-1), sums, bad);
    // A few pairs left (a record's checksum after 16 data bytes) are
    // cheaper one by one; more, as the last 16 pairs again, overlapping the
    // ones before: the bytes they share come out the same, and only the
    // new ones are summed.
    unsigned seen = 0;
    if (n - i >= 4) {
        const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i *>(last_bytes_mask + (n - i)));
        decode_32(text + 2 * (n - vector_hex_pairs), out + n - vector_hex_pairs, t, keep, sums, bad);
    } else {
        for (; i < n; ++i) {
            const unsigned entry = hex_pair_entry(text + 2 * i);
            seen |= entry;
            sum += entry;
            out[i] = static_cast<unsigned char>(entry);
        }
    }
    sum += static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    return _mm_movemask_epi8(bad) == 0 && (seen & pair_not_hex) == 0;
}

hex_run_decoder choose_vector_decoder()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") ? decode_hex_ssse3 : nullptr;
}

}  // namespace

const hex_run_decoder vector_hex_decoder = choose_vector_decoder();

#else

const hex_run_decoder vector_hex_decoder = nullptr;

#endif

}  // namespace recflat

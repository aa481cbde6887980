// One line through a decoder, as a table row: what it returns, what it
// stores and what it leaves alone.
#ifndef RECFLAT_TEST_DECODER_CASE_HPP
#define RECFLAT_TEST_DECODER_CASE_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hex_record.hpp"

namespace recflat {

inline void PrintTo(record_fault fault, std::ostream *os)
{
    static const char *const names[] = {"none", "header", "checksum", "data"};
    *os << names[static_cast<int>(fault)];
}

inline constexpr unsigned char untouched_byte = 0xA5;
// What a line that holds no address gives.
inline constexpr std::int32_t no_address = 0;

struct decoder_case {
    const char *name;
    std::string line;
    int count;
    record_fault fault;
    std::string stored;  // the buffer's first bytes, the rest untouched; not checked on a fault
    std::int32_t address;
};

// Named by the row, not dumped as bytes.
inline void PrintTo(const decoder_case &c, std::ostream *os)
{
    *os << c.name;
}

// The decoders' tables, for their own tests and for the comparison with
// the reference decoders.
std::vector<decoder_case> srec_decoder_cases();
std::vector<decoder_case> ihex_decoder_cases();

// Sound extended address records first, then one line: what it gives, and
// the base it leaves.
struct address_case {
    std::vector<std::string> before;
    decoder_case last;
    std::uint32_t base;
};

inline void PrintTo(const address_case &c, std::ostream *os)
{
    *os << c.last.name;
}

std::vector<address_case> ihex_address_cases();

using pure_decoder = decoded_line (*)(const char *, unsigned char *);

inline void expect_decoded(pure_decoder decode, const decoder_case &c)
{
    // Exactly sized copies, so that a read past the NUL or a store past the
    // buffer shows under the address sanitizer.
    auto line = std::make_unique<char[]>(c.line.size() + 1);
    std::memcpy(line.get(), c.line.c_str(), c.line.size() + 1);
    std::vector<unsigned char> record(record_buffer_size, untouched_byte);

    const decoded_line decoded = decode(line.get(), record.data());

    EXPECT_EQ(decoded.count, c.count);
    EXPECT_EQ(decoded.fault, c.fault);
    EXPECT_EQ(decoded.address, c.address);
    if (c.fault == record_fault::none) {
        std::string expected = c.stored;
        expected.resize(record_buffer_size, static_cast<char>(untouched_byte));
        EXPECT_EQ(std::string(record.begin(), record.end()), expected);
    }
}

using sized_decoder = decoded_line (*)(const char *, std::size_t, unsigned char *);

// The same row through the decoder that takes the line's length, the line
// as next_line() sees it in the input's buffer: no NUL after it (the copy
// is exactly sized), and, when cr_for_lf, the CR of a CR LF where the LF
// stood.
inline void expect_decoded_sized(sized_decoder decode, const decoder_case &c, bool cr_for_lf)
{
    std::string text = c.line;
    if (cr_for_lf && !text.empty() && text.back() == '\n')
        text.back() = '\r';
    auto line = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(line.get(), text.data(), text.size());
    std::vector<unsigned char> record(record_buffer_size, untouched_byte);

    const decoded_line decoded = decode(line.get(), text.size(), record.data());

    EXPECT_EQ(decoded.count, c.count);
    EXPECT_EQ(decoded.fault, c.fault);
    EXPECT_EQ(decoded.address, c.address);
    if (c.fault == record_fault::none) {
        std::string expected = c.stored;
        expected.resize(record_buffer_size, static_cast<char>(untouched_byte));
        EXPECT_EQ(std::string(record.begin(), record.end()), expected);
    }
}

}  // namespace recflat

#endif

// Small helpers shared by the stream-layer tests.
#ifndef KIT_TEST_STREAM_HELPERS_HPP
#define KIT_TEST_STREAM_HELPERS_HPP

#include <gtest/gtest.h>

#include <string>

#include "run_tool.hpp"
#include "io/input.hpp"

namespace kit::testing {

// Everything the stream still delivers, through read() in odd-sized pieces.
inline std::string read_rest(kit::input &s)
{
    std::string all;
    char piece[1000];
    while (std::size_t n = s.read(piece, sizeof piece))
        all.append(piece, n);
    return all;
}

// Compares bytes without the line diff that gtest would build for large
// texts: the first difference and its surroundings are what helps.
inline ::testing::AssertionResult same_bytes(const std::string &got, const std::string &want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    std::size_t from = i < 8 ? 0 : i - 8;
    return ::testing::AssertionFailure()
           << "sizes " << got.size() << " and " << want.size() << ", first difference at " << i
           << ": got " << ::testing::PrintToString(got.substr(from, 24)) << ", want "
           << ::testing::PrintToString(want.substr(from, 24));
}

}  // namespace kit::testing

#endif

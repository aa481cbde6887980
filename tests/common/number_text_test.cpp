/*
 * Compares decimal and hex number texts with literal strings: decimals at both ends of the 32-bit
 * range, and upper-case hex whose second argument is a least digit count, so 0x1A at 4 gives 001A
 * while 0x10000 at 4 keeps all five digits.
 */
#include "text/number_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

TEST(number_text, prints_as_the_kit_formats_do)
{
    struct text_case {
        kit::number_text text;
        std::string_view expected;
    };
    const text_case cases[] = {
        {kit::decimal(0), "0"},
        {kit::decimal(-1), "-1"},
        {kit::decimal(4096), "4096"},
        {kit::decimal(INT32_MIN), "-2147483648"},
        {kit::decimal(INT32_MAX), "2147483647"},
        {kit::hex(0, 4), "0000"},
        {kit::hex(0x1A, 4), "001A"},
        {kit::hex(0xABCD, 4), "ABCD"},
        {kit::hex(0x10000, 4), "10000"},
        {kit::hex(0xFFFFFFFF, 4), "FFFFFFFF"},
        {kit::hex(0, 1), "0"},
        {kit::hex(0xA, 1), "A"},
        {kit::hex(0x80000000, 1), "80000000"},
    };
    for (const text_case &c : cases)
        EXPECT_EQ(c.text.view(), c.expected);
}

}  // namespace

#include "number_text.hpp"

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
        {kit::dec(0), "0"},
        {kit::dec(-1), "-1"},
        {kit::dec(4096), "4096"},
        {kit::dec(INT32_MIN), "-2147483648"},
        {kit::dec(INT32_MAX), "2147483647"},
        {kit::hex4(0), "0000"},
        {kit::hex4(0x1A), "001A"},
        {kit::hex4(0xABCD), "ABCD"},
        {kit::hex4(0x10000), "10000"},
        {kit::hex4(0xFFFFFFFF), "FFFFFFFF"},
        {kit::hex1(0), "0"},
        {kit::hex1(0xA), "A"},
        {kit::hex1(0x80000000), "80000000"},
    };
    for (const text_case &c : cases)
        EXPECT_EQ(c.text.view(), c.expected);
}

}  // namespace

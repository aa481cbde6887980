// The general field reader that the fast field and record reads are
// checked against, and the one "%lx" read the tools use, held to it.
#include "run/option_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "formatted_fields.hpp"

namespace {

// Marks the values a read must leave alone.
constexpr std::int32_t untouched = 0x5A5A5A5A;

struct fields_case {
    std::string text;
    const char *format;
    int result;
    std::vector<std::int32_t> values;  // the fields read, in order
};

void PrintTo(const fields_case &c, std::ostream *os)
{
    *os << c.format << " on " << ::testing::PrintToString(c.text);
}

class read_fields_test : public ::testing::TestWithParam<fields_case> {};

TEST_P(read_fields_test, reads_exactly_these_fields)
{
    const fields_case &c = GetParam();
    std::string format = c.format;
    auto conversions = static_cast<std::size_t>(std::count(format.begin(), format.end(), '%'));
    std::vector<std::int32_t> got(conversions, untouched);
    EXPECT_EQ(kit::testing::read_fields(c.text, format, got), c.result);
    std::vector<std::int32_t> want = c.values;
    want.resize(got.size(), untouched);
    EXPECT_EQ(got, want);
}

const fields_case fields_cases[] = {
    // white space of every kind before a field
    {" \t\n\v\f\r1A", "%lx", 1, {0x1A}},
    {"abcDEF", "%lx", 1, {0xABCDEF}},
    {"12G4", "%lx", 1, {0x12}},
    {"FFFFFFFF", "%lx", 1, {-1}},
    {"123456789", "%lx", 1, {0x23456789}},
    {"-80000000", "%lx", 1, {INT32_MIN}},
    {"+20", "%lx", 1, {0x20}},
    {"-20", "%lx", 1, {-0x20}},
    {"0x8000", "%lx", 1, {0x8000}},
    {"0X8000", "%lx", 1, {0x8000}},
    // "0x" not followed by a digit is no prefix: the 0 is the field
    {"0x", "%lx", 1, {0}},
    {"0xG", "%lx%lx", 1, {0}},
    // the text ends before any field
    {"", "%lx", -1, {}},
    {" \t\r\n\v\f", "%lx", -1, {}},
    // a field without a digit is not read
    {"-", "%lx", 0, {}},
    {"G", "%lx", 0, {}},
    {"+ 1", "%lx", 0, {}},
    // text ends at a NUL as a C string does
    {std::string("\0 12", 4), "%lx", -1, {}},

    // the sign counts toward the width, "0x" does not
    {"-1", "%2x", 1, {-1}},
    {"-12", "%2x%2x", 2, {-1, 2}},
    {"0x123", "%2x%2x", 2, {0x12, 3}},
    {"-0x123", "%2x%2x", 2, {-1, 0x23}},
    {"FF", "%2x", 1, {0xFF}},
    // without "l" the field is kept in 16 bits
    {"FFFF", "%4x", 1, {-1}},
    {"7FFF", "%4x", 1, {0x7FFF}},
    {"8000", "%4x", 1, {-0x8000}},
    {"12345", "%x", 1, {0x2345}},
    {"-1", "%x", 1, {-1}},

    // the width may stand before or after the "l"
    {"123456", "%l4x%2x", 2, {0x1234, 0x56}},
    {"123456", "%4lx%2x", 2, {0x1234, 0x56}},
    {"FFFF", "%l4x", 1, {0xFFFF}},
    {"ABCDEF12", "%6lx%2x", 2, {0xABCDEF, 0x12}},
    {"123456789", "%8lx%1d", 2, {0x12345678, 9}},
    {"0x12345678", "%8lx", 1, {0x12345678}},
    {"FFFFFFFF", "%8lx", 1, {-1}},

    {"9", "%1d", 1, {9}},
    {"a", "%1d", 0, {}},
    {"F", "%1d", 0, {}},
    {"12", "%1d%1d", 2, {1, 2}},
    // the sign uses up the one-digit width
    {"-5", "%1d", 0, {}},

    {"3 1F 0012abCD", "%1d%2x%8lx", 3, {3, 0x1F, 0x12ABCD}},
    {"30312345678", "%1d%2x%8lx", 3, {3, 0x03, 0x12345678}},
    {"3", "%1d%2x%8lx", 1, {3}},
    {"3 G", "%1d%2x%8lx", 1, {3}},
    {"x3", "%1d%2x%8lx", 0, {}},
    {"10ABCDEF", "%2x%l4x%2x", 3, {0x10, 0xABCD, 0xEF}},
    {"\t1 2 3\n", "%2x%l4x%2x", 3, {1, 2, 3}},
    {"10AB", "%2x%l4x%2x", 2, {0x10, 0xAB}},
    {"10 -1 x", "%2x%l4x%2x", 2, {0x10, -1}},
};

INSTANTIATE_TEST_SUITE_P(formats, read_fields_test, ::testing::ValuesIn(fields_cases));

struct hex_case {
    const char *name;
    std::string text;
    bool read;
    std::int32_t value;
};

void PrintTo(const hex_case &c, std::ostream *os)
{
    *os << ::testing::PrintToString(c.text);
}

class read_hex_field_test : public ::testing::TestWithParam<hex_case> {};

TEST_P(read_hex_field_test, reads_one_long_hex_field)
{
    const hex_case &c = GetParam();
    std::int32_t v = untouched;
    EXPECT_EQ(kit::read_hex_field(c.text, v), c.read);
    EXPECT_EQ(v, c.value);
}

const hex_case hex_cases[] = {
    {"plain", "8000", true, 0x8000},
    {"prefix", "0x8000", true, 0x8000},
    {"plus", "+8000", true, 0x8000},
    {"trailing_letter", "8000H", true, 0x8000},
    {"no_digit", "G000", false, untouched},
    {"empty", "", false, untouched},
    {"minus", "-20", true, -0x20},
    {"nine_digits", "123456789", true, 0x23456789},
    {"white_space", " \t\n\v\f\r1A", true, 0x1A},
    {"upper_prefix_lower_digits", "0Xabcd", true, 0xABCD},
    {"minus_wraps", "-80000001", true, INT32_MAX},
    {"prefix_without_digit", "0xG", true, 0},
    {"prefix_twice", "0x0x1", true, 0},
    {"sign_then_blank", "+ 1", false, untouched},
    {"lone_minus", "-", false, untouched},
    {"sign_twice", "--1", false, untouched},
    {"blank_only", " \t", false, untouched},
    {"ends_at_nul", std::string("1\0" "2", 3), true, 1},
    {"nul_first", std::string("\0" "12", 3), false, untouched},
};

INSTANTIATE_TEST_SUITE_P(options, read_hex_field_test, ::testing::ValuesIn(hex_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The "%lx" read takes exactly what the general reader takes with "%lx":
// the same answer and the same value, and nothing stored when it reads no
// field.
::testing::AssertionResult agrees_with_general_reader(const std::string &text)
{
    std::int32_t fast = untouched;
    std::int32_t general[1] = {untouched};
    const bool read = kit::read_hex_field(text, fast);
    const int fields = kit::testing::read_fields(text, "%lx", general);
    if (read == (fields == 1) && fast == general[0])
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(text) << ": read " << read << " value "
                                         << fast << ", general reader " << fields << " value " << general[0];
}

struct text_set {
    const char *name;
    std::vector<std::string> texts;
};

void PrintTo(const text_set &c, std::ostream *os)
{
    *os << c.name;
}

// The texts of both tables above.
text_set table_texts()
{
    text_set set{"table_texts", {}};
    for (const fields_case &c : fields_cases)
        set.texts.push_back(c.text);
    for (const hex_case &c : hex_cases)
        set.texts.push_back(c.text);
    return set;
}

// Texts built from the characters the rules treat apart: digits of both
// cases and at both ends of their range, the prefix letters, signs, every
// white space, a letter beyond F, and NUL.
text_set generated_texts(const char *name, unsigned seed)
{
    static const std::string alphabet = std::string("0019afAFxXgG+- \t\n\v\f\r") + '\0';
    std::mt19937 gen(seed);
    text_set set{name, {}};
    for (int i = 0; i < 2000; ++i) {
        std::string text(gen() % 14, ' ');
        for (char &c : text)
            c = alphabet[gen() % alphabet.size()];
        set.texts.push_back(text);
    }
    return set;
}

class read_hex_field_differential : public ::testing::TestWithParam<text_set> {};

TEST_P(read_hex_field_differential, agrees_with_the_general_reader)
{
    for (const std::string &text : GetParam().texts)
        EXPECT_TRUE(agrees_with_general_reader(text));
}

INSTANTIATE_TEST_SUITE_P(texts, read_hex_field_differential,
                         ::testing::Values(table_texts(), generated_texts("seed_1", 1), generated_texts("seed_2", 2),
                                           generated_texts("seed_3", 3)),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

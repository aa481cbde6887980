// The fast decoders against the reference decoders built on the general
// formatted-field reader: the same count, fault, address and stored bytes
// for every line of the decoders' own tables and for lines made from sound
// records by seeded mutations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "decoder_case.hpp"
#include "ihex_decoder.hpp"
#include "record_lines.hpp"
#include "record_reference.hpp"
#include "srec_decoder.hpp"

namespace recflat {

namespace {

using testing::reference_line;

// What a fast decoder did with one line.
struct fast_line {
    decoded_line decoded;
    std::vector<unsigned char> record = std::vector<unsigned char>(record_buffer_size, untouched_byte);
};

// The line in an exactly sized copy, so that a read past its NUL shows
// under the address sanitizer.
std::unique_ptr<char[]> exact_copy(const std::string &line)
{
    auto copy = std::make_unique<char[]>(line.size() + 1);
    std::memcpy(copy.get(), line.c_str(), line.size() + 1);
    return copy;
}

fast_line fast_srec(const std::string &line)
{
    fast_line fast;
    fast.decoded = decode_srec_or_fault(exact_copy(line).get(), fast.record.data());
    return fast;
}

fast_line fast_ihex(const std::string &line, ihex_state &state)
{
    fast_line fast;
    fast.decoded = decode_ihex_or_fault(exact_copy(line).get(), fast.record.data(), &state);
    return fast;
}

// The buffer holds what the reference stores and is untouched beyond; on
// a fault what the buffer holds is no decoder's promise.
bool same_record(const fast_line &fast, const reference_line &want)
{
    if (want.fault != record_fault::none)
        return true;
    std::string expected = want.stored;
    expected.resize(record_buffer_size, static_cast<char>(untouched_byte));
    return std::string(fast.record.begin(), fast.record.end()) == expected;
}

::testing::AssertionResult same_decoding(const std::string &line, const fast_line &fast, const reference_line &want)
{
    const std::int32_t want_address = want.address.value_or(no_address);
    if (fast.decoded.count == want.count && fast.decoded.fault == want.fault && fast.decoded.address == want_address &&
        same_record(fast, want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << ::testing::PrintToString(line) << ": count " << fast.decoded.count << " fault "
           << ::testing::PrintToString(fast.decoded.fault) << " address " << fast.decoded.address << ", reference count "
           << want.count << " fault " << ::testing::PrintToString(want.fault) << " address " << want_address
           << (same_record(fast, want) ? "" : ", stored bytes differ");
}

::testing::AssertionResult srec_agrees(const std::string &line)
{
    return same_decoding(line, fast_srec(line), testing::reference_srec(line.c_str()));
}

// One line of a file, with each decoder's base as the lines before left it.
class ihex_file_reader {
public:
    ::testing::AssertionResult next(const std::string &line)
    {
        const fast_line fast = fast_ihex(line, state_);
        const reference_line want = testing::reference_ihex(line.c_str(), reference_base_);
        ::testing::AssertionResult same = same_decoding(line, fast, want);
        if (same && state_.base != reference_base_)
            return ::testing::AssertionFailure() << ::testing::PrintToString(line) << ": base " << state_.base
                                                 << ", reference base " << reference_base_;
        return same;
    }

private:
    ihex_state state_;
    std::uint32_t reference_base_ = 0;
};

// ---- the decoders' own tables ----

class srec_against_reference : public ::testing::TestWithParam<decoder_case> {};

TEST_P(srec_against_reference, decodes_the_line_as_the_reference_does)
{
    EXPECT_TRUE(srec_agrees(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(lines, srec_against_reference, ::testing::ValuesIn(srec_decoder_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

class ihex_against_reference : public ::testing::TestWithParam<decoder_case> {};

TEST_P(ihex_against_reference, decodes_the_line_as_the_reference_does)
{
    ihex_file_reader file;
    EXPECT_TRUE(file.next(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(lines, ihex_against_reference, ::testing::ValuesIn(ihex_decoder_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

class ihex_address_against_reference : public ::testing::TestWithParam<address_case> {};

TEST_P(ihex_address_against_reference, decodes_the_lines_as_the_reference_does)
{
    const address_case &c = GetParam();
    ihex_file_reader file;
    for (const std::string &line : c.before)
        ASSERT_TRUE(file.next(line));
    EXPECT_TRUE(file.next(c.last.line));
}

INSTANTIATE_TEST_SUITE_P(lines, ihex_address_against_reference, ::testing::ValuesIn(ihex_address_cases()),
                         [](const auto &info) { return std::string(info.param.last.name); });

// Lines whose fields the formatted read would take where the strict pairs
// do not, and records the tables above leave out.
struct tricky_line {
    const char *name;
    std::string line;
};

void PrintTo(const tricky_line &c, std::ostream *os) { *os << c.name; }

class srec_tricky : public ::testing::TestWithParam<tricky_line> {};

TEST_P(srec_tricky, decodes_the_line_as_the_reference_does)
{
    EXPECT_TRUE(srec_agrees(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    lines, srec_tricky,
    ::testing::Values(tricky_line{"blanks_between_fields", "S1 04 1000 5596\n"},
                      tricky_line{"tab_in_address", "S104\t1000 5596\n"}, tricky_line{"sign_in_count", "S1-4100055\n"},
                      tricky_line{"prefix_in_count", "S10x04100055\n"},
                      tricky_line{"lower_case_address", "S104abcd5596\n"},
                      tricky_line{"cr_lf", "S10410005596\r\n"}, tricky_line{"cut_at_cr", "S1041000559\r\n"},
                      tricky_line{"s7_with_data", kit::testing::srec_line(7, 0x00010000, "\x11\x22")},
                      tricky_line{"s8_with_data", kit::testing::srec_line(8, 0x123456, "\x33")},
                      tricky_line{"s9_with_data", kit::testing::srec_line(9, 0xFFFF, "\x44\x55\x66")},
                      tricky_line{"type_blank", "S 0410005596\n"}, tricky_line{"type_lower_s", "s10410005596\n"}),
    [](const auto &info) { return std::string(info.param.name); });

class ihex_tricky : public ::testing::TestWithParam<tricky_line> {};

TEST_P(ihex_tricky, decodes_the_line_as_the_reference_does)
{
    ihex_file_reader file;
    EXPECT_TRUE(file.next(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    lines, ihex_tricky,
    ::testing::Values(tricky_line{"blanks_between_fields", ":01 0000 00 41BE\n"},
                      tricky_line{"tab_in_data", ":01000000\t41BE\n"}, tricky_line{"sign_in_address", ":01-0000041BE\n"},
                      tricky_line{"prefix_in_type", ":0100000x041BE\n"}, tricky_line{"cr_lf", ":0100000041BE\r\n"},
                      tricky_line{"cut_at_cr", ":0100000041B\r\n"},
                      tricky_line{"type_0a_skipped", ":010000" "0A" "41B4\n"},
                      tricky_line{"type_04_lower_case", ":02000004abcd82\n"},
                      tricky_line{"type_02_count_03", kit::testing::ihex_line(0, 2, "\x10\x00\x00")},
                      tricky_line{"colon_twice", "::0100000041BE\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- lines made by seeded mutations of sound records ----

// Sound records of every type, and what a damaged file holds instead: a
// character replaced by one the pair and field rules treat apart, one put
// in or taken out, the line cut short or without its LF, every letter in
// lower case.
class line_maker {
public:
    explicit line_maker(unsigned seed) : gen_(seed) {}

    std::string srec()
    {
        const int type = pick(10);
        if (pick(10) == 0)
            return mutated(srec_without_checksum(type));
        const int data_bytes = pick(4) == 0 ? 248 + pick(6) : pick(40);
        return mutated(kit::testing::srec_line(type, next(), bytes(data_bytes)));
    }

    std::string ihex()
    {
        static const int types[] = {0, 0, 0, 0, 1, 2, 2, 3, 4, 4, 5};
        const int type = types[pick(11)];
        const bool address_record = (type == 2 || type == 4) && pick(4) != 0;
        const int data_bytes = address_record ? 2 : pick(4) == 0 ? 250 + pick(6) : pick(40);
        return mutated(kit::testing::ihex_line(next() & 0xFFFF, type, bytes(data_bytes)));
    }

private:
    int pick(int n) { return static_cast<int>(gen_() % static_cast<unsigned>(n)); }
    std::uint32_t next() { return gen_(); }

    std::string bytes(int n)
    {
        std::string data;
        for (int i = 0; i < n; ++i)
            data += static_cast<char>(gen_());
        return data;
    }

    // A record whose count is its address length, so no pair is left for a
    // checksum: sound when the count and address bytes alone add up to
    // 0xFF, which the last address byte sees to.
    std::string srec_without_checksum(int type)
    {
        const int address_length = type == 2 || type == 6 || type == 8 ? 3 : type == 3 || type == 7 ? 4 : 2;
        std::string header = std::string(1, static_cast<char>(address_length)) + bytes(address_length - 1);
        unsigned sum = 0;
        for (unsigned char b : header)
            sum += b;
        header += static_cast<char>(0xFF - (sum & 0xFF));
        return "S" + std::to_string(type) + kit::testing::hex_text(header) + "\n";
    }

    char odd_character()
    {
        static const std::string characters = std::string("0123456789ABCDEFabcdefGgXx+- \t\r\n:S\x82\xB1\xFF") + '\0';
        return characters[static_cast<std::size_t>(pick(static_cast<int>(characters.size())))];
    }

    void mutate(std::string &line)
    {
        const auto at = static_cast<std::size_t>(pick(static_cast<int>(line.size()) + 1));
        switch (pick(7)) {
        case 0:
            if (at < line.size())
                line[at] = odd_character();
            break;
        case 1:
            line.insert(at, 1, odd_character());
            break;
        case 2:
            if (at < line.size())
                line.erase(at, 1);
            break;
        case 3:
            line.resize(at);
            break;
        case 4:
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            break;
        case 5:
            // Another count, below the address length, short of the data
            // or beyond it: columns 2-3 of an S-record, 1-2 of an Intel
            // HEX line.
            if (line.size() > 4)
                line.replace(line[0] == 'S' ? 2 : 1, 2, kit::testing::hex_text(next() & 0xFF, 2));
            break;
        default:
            for (char &c : line)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
        }
    }

    // A third of the lines stay sound.
    std::string mutated(std::string line)
    {
        for (int n = pick(3) == 0 ? 0 : 1 + pick(3); n > 0; --n)
            mutate(line);
        return line;
    }

    std::mt19937 gen_;
};

constexpr int lines_per_seed = 4000;

// The first few lines that disagree, and how many did.
class disagreements {
public:
    void check(const ::testing::AssertionResult &same)
    {
        if (!same && ++count_ <= 5)
            ADD_FAILURE() << same.message();
    }
    int count() const { return count_; }

private:
    int count_ = 0;
};

class srec_generated : public ::testing::TestWithParam<unsigned> {};

TEST_P(srec_generated, lines_decode_as_the_reference_does)
{
    line_maker maker(GetParam());
    disagreements differ;
    for (int i = 0; i < lines_per_seed; ++i)
        differ.check(srec_agrees(maker.srec()));
    EXPECT_EQ(differ.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(seeds, srec_generated, ::testing::Values(1u, 2u, 3u));

// The lines of one generated file, so that the extended address records'
// base carries from line to line.
class ihex_generated : public ::testing::TestWithParam<unsigned> {};

TEST_P(ihex_generated, lines_decode_as_the_reference_does)
{
    line_maker maker(GetParam());
    ihex_file_reader file;
    disagreements differ;
    for (int i = 0; i < lines_per_seed; ++i)
        differ.check(file.next(maker.ihex()));
    EXPECT_EQ(differ.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(seeds, ihex_generated, ::testing::Values(1u, 2u, 3u));

// ---- the whole-line path against the line decoders ----

// What next_line() would give for the first line of text, as read_line()
// stores it: up to the first LF, a CR LF made LF.
std::string first_line(const std::string &text)
{
    const std::size_t lf = text.find('\n');
    if (lf == std::string::npos)
        return text;
    if (lf > 0 && text[lf - 1] == '\r')
        return text.substr(0, lf - 1) + "\n";
    return text.substr(0, lf + 1);
}

std::size_t first_line_raw_size(const std::string &text)
{
    const std::size_t lf = text.find('\n');
    return lf == std::string::npos ? text.size() : lf + 1;
}

// The line, LF or CR LF, at the front of the buffer and another line
// behind it: the whole-line path takes it exactly when it is a sound data
// record, and then as the line decoder does; whatever it leaves goes the
// ordinary way.  Sound data records must be taken, or the path would be
// tested only by never being used.
template <class WholeLine, class LineDecoder>
::testing::AssertionResult same_as_line_decoder(const std::string &line, WholeLine whole, LineDecoder by_line,
                                                int *taken_count)
{
    for (const char *eol : {"", "\r"}) {
        std::string text = line;
        if (*eol && !text.empty() && text.back() == '\n')
            text.insert(text.size() - 1, eol);
        text += "S9030000FC\n";
        // Exactly sized, so that a read past the buffer shows under the
        // address sanitizer.
        const std::unique_ptr<char[]> buffer = exact_copy(text);
        fast_line fast;
        const std::size_t taken = whole(buffer.get(), text.size(), fast.record.data(), fast.decoded);
        const std::string read = first_line(text);
        fast_line want;
        want.decoded = by_line(exact_copy(read).get(), want.record.data());
        // S1-S3 and type 00: the start address records that carry data
        // bytes are rare enough to go the ordinary way.
        const bool data_type = read.size() > 9 && (read[0] == 'S' ? read[1] >= '1' && read[1] <= '3'
                                                                  : read.compare(7, 2, "00") == 0);
        const std::size_t stored = static_cast<std::size_t>(want.decoded.count) + 1;
        const std::size_t record_chars =
            read[0] == 'S' ? 4 + 2 * (static_cast<std::size_t>(read[1] - '0' + 1) + stored) : 9 + 2 * stored;
        // Nothing after the record but its LF.
        const bool sound_data = want.decoded.fault == record_fault::none && want.decoded.count > 0 && data_type &&
                                read.size() == record_chars + 1 && read.back() == '\n';
        if (taken == 0) {
            if (sound_data)
                return ::testing::AssertionFailure() << ::testing::PrintToString(text) << ": a sound record left";
            continue;
        }
        ++*taken_count;
        if (taken != first_line_raw_size(text) || fast.decoded.count != want.decoded.count ||
            fast.decoded.address != want.decoded.address || fast.decoded.fault != record_fault::none ||
            want.decoded.fault != record_fault::none || fast.record != want.record)
            return ::testing::AssertionFailure() << ::testing::PrintToString(text) << ": took " << taken << ", count "
                                                 << fast.decoded.count << " address " << fast.decoded.address
                                                 << "; the line decoder: count " << want.decoded.count << " address "
                                                 << want.decoded.address;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult srec_whole_line_agrees(const std::string &line, int *taken)
{
    const pure_decoder by_line = decode_srec_or_fault;
    return same_as_line_decoder(line, decode_srec_data_line, by_line, taken);
}

::testing::AssertionResult ihex_whole_line_agrees(const std::string &line, std::uint32_t base, int *taken)
{
    ihex_state state;
    state.base = base;
    ihex_state line_state = state;
    return same_as_line_decoder(
        line,
        [&](const char *text, std::size_t size, unsigned char *record, decoded_line &decoded) {
            return decode_ihex_data_line(text, size, record, state, decoded);
        },
        [&](const char *l, unsigned char *record) {
            line_state = state;
            return decode_ihex_or_fault(l, record, &line_state);
        },
        taken);
}

TEST(srec_whole_line, takes_the_table_lines_as_the_line_decoder_does)
{
    int taken = 0;
    for (const decoder_case &c : srec_decoder_cases())
        EXPECT_TRUE(srec_whole_line_agrees(c.line, &taken)) << c.name;
    EXPECT_GT(taken, 0);
}

TEST(ihex_whole_line, takes_the_table_lines_as_the_line_decoder_does)
{
    int taken = 0;
    for (const decoder_case &c : ihex_decoder_cases())
        for (std::uint32_t base : {0u, 0x12340u, 0xFFFF0000u})
            EXPECT_TRUE(ihex_whole_line_agrees(c.line, base, &taken)) << c.name;
    EXPECT_GT(taken, 0);
}

class srec_whole_line_generated : public ::testing::TestWithParam<unsigned> {};

TEST_P(srec_whole_line_generated, lines_are_taken_as_the_line_decoder_does)
{
    line_maker maker(GetParam());
    disagreements differ;
    int taken = 0;
    for (int i = 0; i < lines_per_seed; ++i)
        differ.check(srec_whole_line_agrees(maker.srec(), &taken));
    EXPECT_EQ(differ.count(), 0);
    EXPECT_GT(taken, lines_per_seed / 10);
}

INSTANTIATE_TEST_SUITE_P(seeds, srec_whole_line_generated, ::testing::Values(1u, 2u, 3u));

class ihex_whole_line_generated : public ::testing::TestWithParam<unsigned> {};

TEST_P(ihex_whole_line_generated, lines_are_taken_as_the_line_decoder_does)
{
    line_maker maker(GetParam());
    disagreements differ;
    int taken = 0;
    for (int i = 0; i < lines_per_seed; ++i)
        differ.check(ihex_whole_line_agrees(maker.ihex(), static_cast<std::uint32_t>(i) * 0x10000u, &taken));
    EXPECT_EQ(differ.count(), 0);
    EXPECT_GT(taken, lines_per_seed / 10);
}

INSTANTIATE_TEST_SUITE_P(seeds, ihex_whole_line_generated, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace recflat

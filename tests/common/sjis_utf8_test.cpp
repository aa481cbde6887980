// The kit's own reading of its Shift-JIS texts against the host's code
// page 932 (iconv's CP932 on POSIX, the code page API on Windows), over
// every text of every tool, and what it does with bytes outside the table.
#include "text/sjis_utf8.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_names.hpp"
#include "hushrm/messages.hpp"
#include "imgcast/messages.hpp"
#include "lanefork/messages.hpp"
#include "laneknit/messages.hpp"
#include "recflat/messages.hpp"
#include "recmerge/messages.hpp"
#include "records/hex_record.hpp"
#include "run_tool.hpp"
#include "host/sjis_lead.hpp"
#include "text/sjis_text.hpp"
#include "text/sjis_utf8_table.hpp"

namespace {

using kit::testing::temp_dir;

// The kit's conversion, room bytes at a time.
std::string converted(std::string_view sjis, std::size_t room)
{
    // The conversion moves the view past what it has read, so the loop ends when the view is
    // empty. Only this function's own copy of the view moves, not the caller's.
    std::string out;
    std::vector<char> piece(room);
    while (!sjis.empty()) {
        std::size_t n = kit::sjis_to_utf8(sjis, piece.data(), room);
        // A zero count with input left means the next character does not fit in the room; without
        // the throw the loop would never end.
        if (n == 0)
            throw std::runtime_error("no progress");
        out.append(piece.data(), n);
    }
    return out;
}

#ifdef _WIN32
std::string iconv_cp932(const std::string &sjis)
{
    // One wide character a byte is enough, as a two-byte character gives one; the extra place
    // keeps the buffer from being empty.
    std::wstring wide(sjis.size() + 1, L'\0');
    // The flag makes bytes without a meaning an error here instead of a silent replacement, so a
    // broken text cannot pass as the reference.
    int w = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, sjis.data(), static_cast<int>(sjis.size()), wide.data(),
                                static_cast<int>(wide.size()));
    // Zero is the failure result, and an empty text gives it too, because the API takes no length
    // of zero.
    if (w <= 0)
        throw std::runtime_error("code page 932 cannot read the text");
    // A UTF-16 unit needs at most three bytes in UTF-8, and there are no more units than input
    // bytes. The string is cut to the real length afterwards.
    std::string utf8(sjis.size() * 3, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), w, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                nullptr);
    utf8.resize(static_cast<std::size_t>(n));
    return utf8;
}
#else
// Hands the bytes to the iconv program through a file and takes its standard output. A text it
// cannot read gives a nonzero status, which becomes an exception with iconv's own message.
std::string iconv_cp932(const std::string &sjis)
{
    temp_dir dir;
    dir.write("text", sjis);
    kit::testing::tool_result r =
        kit::testing::run_tool(ICONV_PATH, {"-f", "CP932", "-t", "UTF-8", dir / "text"});
    if (r.status != 0)
        throw std::runtime_error("iconv: " + r.err);
    return r.out;
}
#endif

// Both ends belong to the range. The counter is an int, so it could pass 0xFF and end the loop
// even if last were 0xFF, where a byte would wrap to 0.
std::string byte_range(int first, int last)
{
    std::string s;
    for (int c = first; c <= last; ++c)
        s += static_cast<char>(c);
    return s;
}

struct text_case {
    const char *name;
    std::string sjis;
};

// The name is made from the spelling of both arguments: KIT_TEXT(kit::text, write_error) is named
// kit::text_write_error. The namespace keeps apart names that several tools use, such as banner.
#define KIT_TEXT(space, name) text_case{#space "_" #name, std::string(space::name)}

// Every text the tools write, and the single bytes that are computed
// rather than looked up.
const text_case texts[] = {
    KIT_TEXT(kit::text, heading_function),
    KIT_TEXT(kit::text, heading_usage),
    KIT_TEXT(kit::text, heading_description),
    KIT_TEXT(kit::text, heading_caution),
    KIT_TEXT(kit::text, heading_options),
    KIT_TEXT(kit::text, see_man_head),
    KIT_TEXT(kit::text, cannot_open_tail),
    KIT_TEXT(kit::text, write_error),
    KIT_TEXT(kit::text, read_error),
    KIT_TEXT(kit::text, size_hex_open),
    KIT_TEXT(kit::text, size_tail),
    KIT_TEXT(kit::text, unknown_option_tail),
    KIT_TEXT(kit::text, bad_option_value_tail),
    KIT_TEXT(kit::text, exclusive_options_between),
    KIT_TEXT(kit::text, exclusive_options_tail),
    KIT_TEXT(kit::text, too_few_names),
    KIT_TEXT(hushrm::msg, banner),
    KIT_TEXT(hushrm::msg, help_options),
    KIT_TEXT(hushrm::msg, help_function),
    KIT_TEXT(hushrm::msg, help_usage),
    KIT_TEXT(hushrm::msg, help_description),
    KIT_TEXT(hushrm::msg, help_caution),
    KIT_TEXT(imgcast::msg, banner),
    KIT_TEXT(imgcast::msg, help_options),
    KIT_TEXT(imgcast::msg, help_function),
    KIT_TEXT(imgcast::msg, help_usage),
    KIT_TEXT(imgcast::msg, help_description),
    KIT_TEXT(imgcast::msg, bad_address),
    KIT_TEXT(imgcast::msg, no_input),
    KIT_TEXT(imgcast::msg, size_head),
    KIT_TEXT(imgcast::msg, range_head),
    KIT_TEXT(imgcast::msg, range_between),
    KIT_TEXT(imgcast::msg, range_tail),
    KIT_TEXT(lanefork::msg, banner),
    KIT_TEXT(lanefork::msg, help_options),
    KIT_TEXT(lanefork::msg, help_function),
    KIT_TEXT(lanefork::msg, help_usage),
    KIT_TEXT(lanefork::msg, help_description_1),
    KIT_TEXT(lanefork::msg, help_description_2),
    KIT_TEXT(lanefork::msg, help_description_3),
    KIT_TEXT(lanefork::msg, even_size_head),
    KIT_TEXT(lanefork::msg, odd_size_head),
    KIT_TEXT(lanefork::msg, lane_size_head),
    KIT_TEXT(lanefork::msg, lane_size_after_number),
    KIT_TEXT(laneknit::msg, banner),
    KIT_TEXT(laneknit::msg, help_options),
    KIT_TEXT(laneknit::msg, help_function),
    KIT_TEXT(laneknit::msg, help_usage),
    KIT_TEXT(laneknit::msg, help_description_1),
    KIT_TEXT(laneknit::msg, help_description_2),
    KIT_TEXT(laneknit::msg, size_head),
    KIT_TEXT(recflat::msg, banner),
    KIT_TEXT(recflat::msg, help_options),
    KIT_TEXT(recflat::msg, help),
    KIT_TEXT(recflat::msg, bad_bias),
    KIT_TEXT(recflat::msg, no_input_name),
    KIT_TEXT(recflat::msg, cannot_open_tail),
    KIT_TEXT(recflat::msg, format_srec),
    KIT_TEXT(recflat::msg, format_ihex),
    KIT_TEXT(recflat::msg, format_unknown),
    KIT_TEXT(recflat::msg, size_head),
    KIT_TEXT(kit::record_text, header_error_head),
    KIT_TEXT(kit::record_text, checksum_error_head),
    KIT_TEXT(kit::record_text, data_error_head),
    KIT_TEXT(kit::record_text, record_error_tail),
    KIT_TEXT(recflat::msg, address_head),
    KIT_TEXT(recflat::msg, outside_image_tail),
    KIT_TEXT(recflat::msg, overlap_tail),
    KIT_TEXT(recmerge::msg, banner),
    KIT_TEXT(recmerge::msg, help_function),
    KIT_TEXT(recmerge::msg, help_usage),
    KIT_TEXT(recmerge::msg, help_description),
    KIT_TEXT(recmerge::msg, no_input),
    KIT_TEXT(recmerge::msg, not_hex_tail),
    KIT_TEXT(recmerge::msg, address_head),
    KIT_TEXT(recmerge::msg, overlap_tail),
    KIT_TEXT(recmerge::msg, cannot_move_tail),
    KIT_TEXT(recmerge::msg, size_head),
    {"ascii", byte_range(0x01, 0x7F)},
    {"half_width_katakana", byte_range(0xA1, 0xDF)},
};

void PrintTo(const text_case &c, std::ostream *os) { *os << c.name; }

class kit_text_in_utf8 : public ::testing::TestWithParam<text_case> {};

TEST_P(kit_text_in_utf8, reads_as_cp932_does)
{
    const text_case &c = GetParam();
    const std::string want = iconv_cp932(c.sjis);
    // Two empty results would compare equal and prove nothing, so the reference has to hold
    // something first.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(converted(c.sjis, 4096), want);
    // The smallest room that always makes progress: no character is split.
    EXPECT_EQ(converted(c.sjis, kit::max_utf8_per_char), want);
}

// "recflat::msg_help" as "recflatmsg_help".
std::string test_name(const ::testing::TestParamInfo<text_case> &info)
{
    std::string name = info.param.name;
    // gtest allows only letters, digits and underscores in a test name, so the colons from the
    // macro's spelling have to go.
    std::erase(name, ':');
    return name;
}

INSTANTIATE_TEST_SUITE_P(every_text, kit_text_in_utf8, ::testing::ValuesIn(texts), test_name);

// The list above holds every character of the table and no other: a text
// added to a tool, and so to the table, cannot miss its comparison here.
TEST(kit_text_in_utf8, the_listed_texts_hold_exactly_the_tables_characters)
{
    std::set<unsigned> listed;
    for (const text_case &c : texts)
        for (std::size_t i = 0; i + 1 < c.sjis.size(); ++i)
            if (kit::is_sjis_lead(static_cast<unsigned char>(c.sjis[i]))) {
                // Lead byte high, second byte low, the form of the table's keys: 0x82 and 0xB5
                // give 0x82B5. Without the casts a signed char would bring in sign bits.
                listed.insert(static_cast<unsigned char>(c.sjis[i]) << 8 | static_cast<unsigned char>(c.sjis[i + 1]));
                // Steps over the second byte as well, since its value may itself lie in the lead
                // range and would then start a false pair.
                ++i;
            }
    std::set<unsigned> table;
    for (const kit::sjis_char &ch : kit::sjis_utf8_table)
        table.insert(ch.sjis);
    EXPECT_EQ(listed, table);
}

TEST(kit_text_in_utf8, keeps_backslash_and_tilde_and_reads_the_readable_texts)
{
    struct readable_case {
        std::string sjis;
        std::string utf8;
    };
    // Bytes 0x5C and 0x7E stay ASCII here; some readings of Shift-JIS make them a yen sign and an
    // overline.
    const readable_case cases[] = {
        {"\\ ~", "\\ ~"},
        {std::string(kit::text::heading_function), "  【機能】\n"},
        {std::string(imgcast::msg::range_head), "\r出力ｱﾄﾞﾚｽ    : "},
        {std::string(recflat::msg::format_ihex), " インテルＨexフォーマットファイルのようです．\n"},
    };
    for (const readable_case &c : cases)
        EXPECT_EQ(converted(c.sjis, 64), c.utf8);
}

TEST(kit_text_in_utf8, marks_what_no_text_of_the_kit_holds)
{
    struct odd_case {
        std::string sjis;
        std::string utf8;
    };
    // U+FFFD, the replacement character, in its three UTF-8 bytes.
    const std::string fffd = "\xEF\xBF\xBD";
    // A pair that is merely absent from the table gives one mark for both bytes. A lead byte
    // without a valid second one costs one mark, and the byte after it is read on its own: 0x82
    // and a line feed give the mark and the line feed.
    const odd_case cases[] = {
        // 亜 is a character, but not one of the kit's.
        {"A\x88\x9F" "B", "A" + fffd + "B"},
        // A lead byte at the end, or before a byte that cannot follow it.
        {"A\x82", "A" + fffd},
        {"\x82\n", fffd + "\n"},
        {"\x82\x7F", fffd + "\x7F"},
        // Bytes that are no character on their own.
        {"\x80\xA0\xFD\xFE\xFF", fffd + fffd + fffd + fffd + fffd},
    };
    for (const odd_case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sjis));
        EXPECT_EQ(converted(c.sjis, 64), c.utf8);
    }
}

TEST(kit_text_in_utf8, stops_before_a_character_that_does_not_fit)
{
    std::string_view sjis = "A\x82\xB5";  // A し
    // Three bytes hold one kana but not the A as well: after A only two are left, so the first
    // call stops at 1 and leaves both bytes of the kana in the view. The second call has the whole
    // room again.
    char out[3];
    EXPECT_EQ(kit::sjis_to_utf8(sjis, out, sizeof out), 1u);
    EXPECT_EQ(sjis, "\x82\xB5");
    EXPECT_EQ(kit::sjis_to_utf8(sjis, out, sizeof out), 3u);
    EXPECT_EQ(std::string(out, 3), "し");
    EXPECT_TRUE(sjis.empty());
}

}  // namespace

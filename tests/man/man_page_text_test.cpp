// Every text a tool writes stands, readable, in both of its manual pages:
// a message changed in a messages.hpp and not in the pages fails here.
#include <iconv.h>

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "hushrm/messages.hpp"
#include "imgcast/messages.hpp"
#include "lanefork/messages.hpp"
#include "laneknit/messages.hpp"
#include "recflat/messages.hpp"
#include "recmerge/messages.hpp"
#include "records/hex_record.hpp"
#include "text/sjis_text.hpp"

namespace {

namespace text = kit::text;

// Shift-JIS as code page 932 reads it, which keeps 0x5C and 0x7E ASCII.
std::string utf8_of(std::string_view sjis)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // iconv_open reports failure as -1 cast to iconv_t, not as a null pointer.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open CP932");
    // No CP932 character grows past three times its own bytes: a one-byte half-width katakana
    // takes three bytes in UTF-8, and so does a two-byte kanji. A text of 10 bytes gets 46 here,
    // so the single iconv call below does not run out of room.
    std::string out(sjis.size() * 3 + 16, '\0');
    // iconv asks for a pointer to non-const char, though it only reads the input.
    char *in_p = const_cast<char *>(sjis.data());
    std::size_t in_left = sjis.size();
    char *out_p = out.data();
    std::size_t out_left = out.size();
    std::size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    // Closed before the result is looked at, so that the throw below does not leak the descriptor.
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        throw std::runtime_error("iconv from CP932");
    // iconv has counted out_left down to the unused rest. Left in, that rest would be NUL bytes at
    // the end of the last line, and no page would match it.
    out.resize(out.size() - out_left);
    return out;
}

// Newline counts as a blank for the sake of a whole page, whose lines run together into one;
// lines_of has already cut at newlines before it squeezes.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Runs of blanks as one space: a page justifies and indents as it likes,
// and groff shows an ideographic space (U+3000) as two plain ones.
std::string squeezed(std::string_view s)
{
    static constexpr std::string_view ideographic_space = "\xE3\x80\x80";
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Near the end substr gives fewer than three bytes, which compare unequal, so no length
        // check is needed.
        const bool wide_blank = s.substr(i, ideographic_space.size()) == ideographic_space;
        // Steps over two of the three bytes; the loop's own ++i takes the last.
        if (wide_blank)
            i += ideographic_space.size() - 1;
        if (is_blank(c) || wide_blank) {
            // An empty out drops leading blanks, and a space already at the end swallows the rest
            // of a run: "  a \t b " becomes "a b" once the last space is popped below.
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The lines of a text, each squeezed; the placeholders (%s, the numbers)
// stand between the pieces in messages.hpp already.
std::vector<std::string> lines_of(std::string_view sjis)
{
    std::vector<std::string> lines;
    std::string utf8 = utf8_of(sjis);
    std::size_t start = 0;
    // start may equal the size, after a final newline or for an empty text; that gives one empty
    // line, which is dropped. The step to end + 1 then passes the size and ends the loop.
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        std::string line = squeezed(std::string_view(utf8).substr(start, end - start));
        // An empty line would be found in any page, so it would check nothing.
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The page as man(1) shows it, in lines long enough that no text is broken.
std::string rendered(const std::string &page)
{
    // The path stands in single quotes for the shell and so must hold none itself. With the errors
    // of man thrown away, a page that cannot be shown comes back as empty text, which the test
    // asserts against.
    std::string command = "LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l '" + page + "' 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        throw std::runtime_error("popen man");
    std::string out;
    char buf[4096];
    std::size_t n;
    // fread does not end the buffer with a NUL, so the count it returns sets how much is appended.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// The texts are views in Shift-JIS, as the tools print them; lines_of converts them when a page is
// checked.
struct page_case {
    const char *tool;
    std::vector<std::string_view> texts;
};

// A message is checked only if it is listed here, so a new one in a messages.hpp needs its entry
// too. Texts shared through kit::text are repeated under each tool that lists them, because a page
// is searched only for its own tool's list.
const page_case pages[] = {
    {"recflat",
     {recflat::msg::banner, recflat::msg::help, recflat::msg::bad_bias, recflat::msg::no_input_name,
      recflat::msg::cannot_open_tail, recflat::msg::format_srec, recflat::msg::format_ihex,
      recflat::msg::format_unknown, recflat::msg::size_head, kit::record_text::header_error_head,
      kit::record_text::data_error_head, kit::record_text::checksum_error_head, text::read_error,
      text::write_error, text::heading_options, recflat::msg::help_options, text::see_man_head}},
    {"imgcast",
     {imgcast::msg::banner, text::heading_function, imgcast::msg::help_function, text::heading_usage,
      imgcast::msg::help_usage, text::heading_description, imgcast::msg::help_description,
      imgcast::msg::bad_address, imgcast::msg::no_input, text::cannot_open_tail, imgcast::msg::size_head,
      imgcast::msg::range_head, text::read_error, text::write_error, text::heading_options,
      imgcast::msg::help_options, text::see_man_head}},
    {"lanefork",
     {lanefork::msg::banner, text::heading_function, lanefork::msg::help_function, text::heading_usage,
      lanefork::msg::help_usage, text::heading_description, lanefork::msg::help_description_1,
      lanefork::msg::help_description_2, lanefork::msg::help_description_3, text::cannot_open_tail,
      lanefork::msg::even_size_head, lanefork::msg::odd_size_head, text::read_error, text::write_error,
      text::heading_options, lanefork::msg::help_options, text::see_man_head, text::too_few_names}},
    {"laneknit",
     {laneknit::msg::banner, text::heading_function, laneknit::msg::help_function, text::heading_usage,
      laneknit::msg::help_usage, text::heading_description, laneknit::msg::help_description_1,
      laneknit::msg::help_description_2, text::cannot_open_tail, laneknit::msg::size_head,
      text::read_error, text::write_error, text::heading_options, laneknit::msg::help_options,
      text::see_man_head, text::too_few_names}},
    {"recmerge",
     {recmerge::msg::banner, text::heading_function, recmerge::msg::help_function, text::heading_usage,
      recmerge::msg::help_usage, text::heading_description, recmerge::msg::help_description,
      recmerge::msg::no_input, text::cannot_open_tail, recmerge::msg::not_hex_tail, recmerge::msg::overlap_tail,
      recmerge::msg::cannot_move_tail, recmerge::msg::size_head, text::read_error, text::write_error}},
    {"hushrm",
     {hushrm::msg::banner, text::heading_function, hushrm::msg::help_function, text::heading_usage,
      hushrm::msg::help_usage, text::heading_description, hushrm::msg::help_description,
      text::heading_caution, hushrm::msg::help_caution, text::heading_options, hushrm::msg::help_options,
      text::see_man_head}},
};

// One page: a tool's texts and where its page in one language was built.
struct page_row {
    std::string name;
    std::string path;
    // Points into pages, which is constant and lives as long as the program; both language rows of
    // a tool share one list.
    const std::vector<std::string_view> *texts;
};

// GoogleTest calls this to show the parameter, and prints the short name in place of the object's
// bytes.
void PrintTo(const page_row &row, std::ostream *os) { *os << row.name; }

// Gives two rows for a tool: recflat yields recflat.1 and ja/recflat.1 under KIT_MAN_DIR, both
// checked against the same texts.
std::vector<page_row> page_rows()
{
    std::vector<page_row> rows;
    for (const page_case &c : pages) {
        rows.push_back({std::string(c.tool) + "_english", std::string(KIT_MAN_DIR) + "/" + c.tool + ".1", &c.texts});
        rows.push_back({std::string(c.tool) + "_japanese", std::string(KIT_MAN_DIR) + "/ja/" + c.tool + ".1", &c.texts});
    }
    return rows;
}

class man_page_text : public ::testing::TestWithParam<page_row> {};

TEST_P(man_page_text, shows_every_text_of_its_tool)
{
    const page_row &row = GetParam();
    // Squeezing the whole page turns its line ends into spaces too, so a message line still
    // matches where man broke it at a blank.
    const std::string shown = squeezed(rendered(row.path));
    // Stops here, since an empty page would otherwise fail once for every line of every text.
    ASSERT_FALSE(shown.empty()) << row.path << " did not render";
    // The lines are looked up one by one, so their order on the page is free, and one run reports
    // all that are missing.
    for (std::string_view t : *row.texts)
        for (const std::string &line : lines_of(t))
            EXPECT_NE(shown.find(line), std::string::npos) << row.path << " lacks: " << line;
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(pages, man_page_text, ::testing::ValuesIn(page_rows()),
                         [](const auto &info) { return info.param.name; });

}  // namespace

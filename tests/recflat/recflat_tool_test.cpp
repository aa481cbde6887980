// recflat as a user runs it: exact bytes on both console streams, in the
// image file, and the exit status.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_text.hpp"
#include "help_texts.hpp"
#include "host_only.hpp"
#include "old_outputs.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::console;
using kit::testing::crlf;
using kit::testing::ihex_address_line;
using kit::testing::ihex_end_line;
using kit::testing::ihex_line;
using kit::testing::on_host;
using kit::testing::size_text;
using kit::testing::sjis;
using kit::testing::srec_line;
using kit::testing::temp_dir;
using kit::testing::tool_result;

// The tests compare whole streams. The banner, the error texts and the size summary are expected
// on standard error, the verdict on the format on standard output.
const std::string banner = console(kit::testing::recflat_banner);
const std::string says_srec = console(" モトローラＳフォーマットファイルのようです．\n");
const std::string says_ihex = console(" インテルＨexフォーマットファイルのようです．\n");
const std::string says_unknown = console(" なんのフォーマットかわかりません．\n");
const std::string bad_bias = console("バイアスの指定がおかしい\n");
const std::string no_input = console("テキストファイルの指定がない\n");

// The name stands in the message exactly as it was given or derived; only the text after it goes
// through console().
std::string cannot_open(const std::string &name)
{
    return name + console(" のファイルが開けない\n");
}

// Begins with a carriage return, so the summary starts at the left edge of the current console
// line.
std::string summary(std::size_t size)
{
    return "\r" + sjis("ﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : ") + size_text(static_cast<std::uint32_t>(size)) + "\r\n";
}

// Values count up from first and wrap after FF: bytes_of(250, 7) runs from 07 to FF and ends with
// 00.
std::string bytes_of(std::size_t n, unsigned first)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>((first + i) & 0xFF);
    return s;
}

// 0xFF is the byte the tool is expected to put into gaps and in front of a positively biased
// image.
std::string ff(std::size_t n) { return std::string(n, '\xFF'); }

// Blocks at full 32-bit addresses as 16-byte data records, with a type 04
// record wherever the upper half changes.  Blocks start on 16-byte
// boundaries, so no record runs over a 64 KiB boundary.
std::string ihex_linear_file(const std::vector<std::pair<unsigned long, std::string>> &blocks)
{
    std::string s;
    // No 32-bit address has this upper half, so the first record is preceded by a type 04 record
    // even when its upper half is 0.
    unsigned long upper = ~0ul;
    for (const auto &[address, data] : blocks) {
        for (std::size_t i = 0; i < data.size(); i += 16) {
            const unsigned long at = address + i;
            // A block of 0x300 bytes at 0x0800FF00 gets a type 04 record for 0800 at its start and
            // another for 0801 at offset 0x100, where the address reaches 0x08010000.
            if (at >> 16 != upper) {
                upper = at >> 16;
                s += ihex_address_line(4, static_cast<unsigned>(upper));
            }
            // The record carries only the lower 16 bits of the address. substr shortens the last
            // piece when fewer than 16 bytes are left.
            s += ihex_line(at & 0xFFFF, 0, data.substr(i, 16));
        }
    }
    return s + ihex_end_line;
}

// Starts with an S0 header record and ends with S9, neither of which may add bytes to the image.
// The data goes into S1 records, so addresses must fit in 16 bits; rows with higher ones call
// srec_line(3, ...) themselves.
std::string srec_file(const std::vector<std::pair<unsigned long, std::string>> &records)
{
    std::string s = "S00600004844521B\n";
    for (const auto &[address, data] : records)
        s += srec_line(1, address, data);
    return s + "S9030000FC\n";
}

// googletest builds a new fixture for each test, so each one starts with its own directory. The
// tool is started through it with relative file names, and dir.names() then shows exactly which
// files a run left.
class recflat_test : public ::testing::Test {
protected:
    tool_result run(const std::vector<std::string> &args) const { return dir.run(RECFLAT_PATH, args); }

    temp_dir dir;
};

// Help counts as success: status 0, the banner alone on standard error, and no file made.
TEST_F(recflat_test, no_argument_writes_help_on_standard_output)
{
    tool_result r = run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, banner);
    EXPECT_EQ(r.out, "\r\n" + console(kit::testing::recflat_help));
    EXPECT_TRUE(dir.names().empty());
}

// Two 16-byte records at 0x100 and 0x140: the bias shows in front and, when
// negative, in the gap.
struct bias_case {
    std::vector<std::string> args;
    int status;
    std::string err_tail;     // after the banner
    std::string image_name;   // "" when no image may exist
    std::string image;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class recflat_bias : public recflat_test, public ::testing::WithParamInterface<bias_case> {};

// The three records hold different bytes, so an image shows which record each part came from and
// which one won an overlap.
const std::string rec1 = bytes_of(16, 0x00);
const std::string rec2 = bytes_of(16, 0x80);
const std::string rec3 = "\x21\x32\x43\x54\x65\x76\x87\x98\xA9\xBA\xCB\xDC\xED\xFE\x0F\x10";
std::string biased(long bias)
{
    // The fill in front is as long as the bias. The gap of 0x30 is what lies between the end of
    // the first record at 0x110 and the second at 0x140.
    if (bias >= 0)
        return ff(static_cast<std::size_t>(bias)) + rec1 + ff(0x30) + rec2;
    // A negative bias leaves the first record whole and shortens the gap: -0x20 leaves 0x10 bytes
    // of fill and an image of 0x30. The bias must not go below -0x30 here, or the converted length
    // would become huge.
    return rec1 + ff(static_cast<std::size_t>(0x30 + bias)) + rec2;
}

TEST_P(recflat_bias, reads_the_first_option_only)
{
    const bias_case &c = GetParam();
    dir.write("A.MOT", srec_file({{0x100, rec1}, {0x140, rec2}}));
    tool_result r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, banner + c.err_tail);
    // A refused command line ends before the input's format is announced, so standard output stays
    // empty and the input is still the only file.
    if (c.image_name.empty()) {
        EXPECT_EQ(dir.names(), std::vector<std::string>{"A.MOT"});
        EXPECT_EQ(r.out, "");
    } else {
        EXPECT_EQ(r.out, says_srec);
        EXPECT_EQ(dir.read(c.image_name), c.image);
    }
}

// Bias digits are hexadecimal, with or without 0x or H. "-20" is a bias of +0x20, since the minus
// only introduces the option, while "/-20" is negative. After the first option, later ones are not
// even checked: "/10" then "/G" succeeds, "/G" then "/10" fails. A bad bias is reported ahead of a
// lacking input name, as the row with "/G" alone shows. Of three file names the third is ignored.
// Without a bias the size is 0x50, from 0x100 to 0x150.
INSTANTIATE_TEST_SUITE_P(
    options, recflat_bias,
    ::testing::Values(
        bias_case{{"A.MOT"}, 0, summary(0x50), "A.BIN", biased(0)},
        bias_case{{"A.MOT", "/1000H"}, 0, summary(0x1050), "A.BIN", biased(0x1000)},
        bias_case{{"/0x20", "A.MOT"}, 0, summary(0x70), "A.BIN", biased(0x20)},
        bias_case{{"A.MOT", "-20"}, 0, summary(0x70), "A.BIN", biased(0x20)},
        bias_case{{"A.MOT", "/-20"}, 0, summary(0x30), "A.BIN", biased(-0x20)},
        bias_case{{"A.MOT", "/10", "/G"}, 0, summary(0x60), "A.BIN", biased(0x10)},
        bias_case{{"A.MOT", ";10"}, 0, summary(0x60), "A.BIN", biased(0x10)},
        bias_case{{"A.MOT", "B.BIN", "C.BIN"}, 0, summary(0x50), "B.BIN", biased(0)},
        bias_case{{"A.MOT", "/G"}, 1, bad_bias, "", ""},
        bias_case{{"/G", "A.MOT", "/10"}, 1, bad_bias, "", ""},
        bias_case{{"A.MOT", "/"}, 1, bad_bias, "", ""},
        bias_case{{"/G"}, 1, bad_bias, "", ""},
        bias_case{{"/10"}, 1, no_input, "", ""},
        bias_case{{"/10", "-5", ";3"}, 1, no_input, "", ""}));

// An engaged but empty image differs from nullopt: the format was recognised, the run succeeds,
// and the output file is empty.
struct detection_case {
    const char *name;
    std::string input;
    std::string out;
    // nullopt: not a hex file at all, which ends the run with status 1 and
    // leaves the output as it was.
    std::optional<std::string> image;
};

class recflat_detection : public recflat_test, public ::testing::WithParamInterface<detection_case> {};

// The lines start with ';', which belongs to neither format, so detection has to read past them.
std::string junk_lines(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "; comment " + std::to_string(i) + "\n";
    return s;
}

// An output from an earlier run is in place beforehand. It must survive an input of unknown
// format, and a successful run must replace it completely, with none of the old bytes left behind
// the new ones.
TEST_P(recflat_detection, picks_the_decoder)
{
    const detection_case &c = GetParam();
    dir.write("IN.HEX", c.input);
    kit::testing::write_old_outputs(dir, {"IN.BIN"});
    tool_result r = run({"IN.HEX"});
    EXPECT_EQ(r.out, c.out);
    if (!c.image) {
        EXPECT_EQ(r.status, 1);
        // The verdict on standard output is the only explanation; nothing follows the banner on
        // standard error.
        EXPECT_EQ(r.err, banner);
        kit::testing::expect_old_outputs(dir, {"IN.BIN"});
        return;
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, banner + summary(c.image->size()));
    EXPECT_EQ(dir.read("IN.BIN"), *c.image);
}

const std::string c_source = "#include <stdio.h>\n\nint main(void)\n{\n    return 0;\n}\n";

// The junk rows show that up to a thousand comment lines do not stop detection, but a first line
// of digits does, even with good S-records behind it. The image starts at the first data address,
// so a record at 0x10 has no fill in front. The longest S3 record holds 250 data bytes, because
// its count of at most 255 also covers four address bytes and the checksum; an Intel HEX count
// covers data alone and reaches 255.
INSTANTIATE_TEST_SUITE_P(
    formats, recflat_detection,
    ::testing::Values(
        detection_case{"srec", srec_file({{0x10, rec1}}), says_srec, rec1},
        detection_case{"ihex", ihex_line(0x10, 0, rec1) + ":00000001FF\n", says_ihex, rec1},
        detection_case{"ihex_crlf", crlf(ihex_line(0x10, 0, rec1) + ihex_line(0x20, 0, rec2)), says_ihex, rec1 + rec2},
        detection_case{"nothing", "hello\nworld\n", says_unknown, std::nullopt},
        detection_case{"c_source", c_source, says_unknown, std::nullopt},
        detection_case{"random_binary", kit::testing::random_bytes(5000, 3), says_unknown, std::nullopt},
        detection_case{"ten_junk_then_ihex", junk_lines(10) + ihex_line(0, 0, rec1), says_ihex, rec1},
        detection_case{"ten_junk_then_srec", junk_lines(10) + srec_file({{0, rec1}}), says_srec, rec1},
        detection_case{"eleven_junk_then_srec", junk_lines(11) + srec_file({{0, rec1}}), says_srec, rec1},
        detection_case{"thousand_junk_then_srec", junk_lines(1000) + srec_file({{0, rec1}}), says_srec, rec1},
        detection_case{"nine_junk_then_srec", junk_lines(9) + srec_file({{0, rec1}}), says_srec, rec1},
        detection_case{"digit_line_first", "0123\n" + srec_file({{0, rec1}}), says_unknown, std::nullopt},
        detection_case{"no_data_records", "S00600004844521B\nS9030000FC\n", says_srec, ""},
        detection_case{"lower_case_srec", "s-comment\nS1130000" "0123456789abcdef0123456789abcdef" "6c\n",
                       says_srec, "\x01\x23\x45\x67\x89\xAB\xCD\xEF\x01\x23\x45\x67\x89\xAB\xCD\xEF"},
        detection_case{"longest_s3", srec_line(3, 0, bytes_of(250, 7)) + "S70500000000FA\n", says_srec, bytes_of(250, 7)},
        detection_case{"longest_ihex", ihex_line(0, 0, bytes_of(255, 3)), says_ihex, bytes_of(255, 3)}),
    [](const auto &info) { return std::string(info.param.name); });

// options follow the input name on the command line; the output name is left to be derived as
// IN.BIN.
struct image_case {
    const char *name;
    std::string input;
    std::vector<std::string> options;
    std::string image;
};

class recflat_image : public recflat_test, public ::testing::WithParamInterface<image_case> {};

// The summary must directly follow the banner, so these rows also fail if a progress value or a
// warning appears on standard error.
TEST_P(recflat_image, fills_gaps_and_counts)
{
    const image_case &c = GetParam();
    dir.write("IN.MOT", c.input);
    std::vector<std::string> args{"IN.MOT"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    tool_result r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, banner + summary(c.image.size()));
    EXPECT_EQ(dir.read("IN.BIN"), c.image);
}

// The start value grows by one from record to record, so neighbouring records differ and a swapped
// or repeated one changes the image. With S1 addresses, n can be 0x1000 at most.
std::string contiguous_records(std::size_t n)
{
    std::vector<std::pair<unsigned long, std::string>> recs;
    for (std::size_t i = 0; i < n; ++i)
        recs.push_back({i * 16, bytes_of(16, static_cast<unsigned>(i))});
    return srec_file(recs);
}

// Has to produce the same bytes as contiguous_records(n), so the two must be changed together.
std::string contiguous_image(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += bytes_of(16, static_cast<unsigned>(i));
    return s;
}

// Overlap: with records at 0x100 and 0x108, eight bytes of the first remain and the second follows
// whole. A bias of -8 takes eight bytes from the gap when records rise, but from the first bytes
// when they are laid out: the image then starts at 0x108, and the record at 0x100 loses half. A
// segment base is multiplied by 16, so 0002 puts address 0 at 0x20. Wrapped addresses continue
// only if the record before ended at 0x10000 and no extended record was seen; otherwise the lower
// record goes in front.
INSTANTIATE_TEST_SUITE_P(
    images, recflat_image,
    ::testing::Values(
        image_case{"positive_bias", srec_file({{0x8000, rec1}, {0x8020, rec2}}), {"/10"},
                   ff(16) + rec1 + ff(16) + rec2},
        image_case{"large_bias", srec_file({{0x10, rec1}}), {"/100"}, ff(256) + rec1},
        image_case{"negative_bias", srec_file({{0x100, rec1}, {0x120, rec2}}), {"/-8"},
                   rec1 + ff(8) + rec2},
        // Records that do not rise are laid out by address, the later of
        // two overlapping records winning.
        image_case{"out_of_order", srec_file({{0x200, rec1}, {0x100, rec2}}), {}, rec2 + ff(0x100 - 16) + rec1},
        image_case{"overlapping", srec_file({{0x100, rec1}, {0x108, rec2}}), {}, rec1.substr(0, 8) + rec2},
        image_case{"overlapping_later_wins_backwards", srec_file({{0x108, rec1}, {0x100, rec2}}), {},
                   rec2 + rec1.substr(8)},
        image_case{"out_of_order_with_bias", srec_file({{0x200, rec1}, {0x100, rec2}}), {"/10"},
                   ff(16) + rec2 + ff(0x100 - 16) + rec1},
        // Bytes before the image's start are dropped.
        image_case{"out_of_order_with_negative_bias", srec_file({{0x200, rec1}, {0x100, rec2}}), {"/-8"},
                   rec2.substr(8) + ff(0x100 - 16) + rec1},
        image_case{"out_of_order_three_runs", srec_file({{0x20, rec1}, {0x30, rec2}, {0, rec3}, {0x10, rec1}}), {},
                   rec3 + rec1 + rec1 + rec2},
        image_case{"progress_every_4096", contiguous_records(0x300), {}, contiguous_image(0x300)},
        image_case{"fill_passing_4096_draws_nothing", srec_file({{0, rec1}, {0x2000, rec2}}), {},
                   rec1 + ff(0x2000 - 16) + rec2},
        image_case{"record_crossing_4096", srec_file({{0xFF8, rec1}}), {"/FF8"}, ff(0xFF8) + rec1},
        // Addresses are unsigned: a gap up to the top bit is filled.
        image_case{"top_bit_gap_is_filled",
                   srec_line(3, 0x7FFFFFF0ul, rec1) + srec_line(3, 0x80000010ul, rec2), {}, rec1 + ff(16) + rec2},
        image_case{"top_bit_out_of_order",
                   srec_line(3, 0x80000010ul, rec2) + srec_line(3, 0x7FFFFFF0ul, rec1), {}, rec1 + ff(16) + rec2},
        image_case{"ffff0000_first", srec_line(3, 0xFFFF0000ul, rec1) + srec_line(3, 0xFFFF0020ul, rec2), {},
                   rec1 + ff(16) + rec2},
        image_case{"ihex_end_record_does_not_stop",
                   ihex_line(0, 0, rec1) + ":00000001FF\n" + ihex_line(0x10, 0, rec2), {}, rec1 + rec2},
        image_case{"one_byte_gap", "S1040000AA51\nS1040002BB3E\n", {}, "\xAA\xFF\xBB"},

        // Extended address records: the base plus each record's address.
        image_case{"ihex_linear_gap_across_64k",
                   ihex_address_line(4, 0x0800) + ihex_line(0, 0, "\x11\x22\x33") + ihex_address_line(4, 0x0801) +
                       ihex_line(0, 0, "\x44\x55\x66\x77") + ihex_end_line,
                   {}, "\x11\x22\x33" + ff(0x10000 - 3) + "\x44\x55\x66\x77"},
        image_case{"ihex_segment_gap_across_64k",
                   ihex_address_line(2, 0x1000) + ihex_line(0, 0, "\x11\x22\x33") + ihex_address_line(2, 0x2000) +
                       ihex_line(0, 0, "\x44\x55\x66\x77") + ihex_end_line,
                   {}, "\x11\x22\x33" + ff(0x10000 - 3) + "\x44\x55\x66\x77"},
        image_case{"ihex_segment_is_value_times_16",
                   ihex_line(0, 0, rec1) + ihex_address_line(2, 0x0002) + ihex_line(0, 0, rec2) + ihex_end_line, {},
                   rec1 + ff(16) + rec2},
        image_case{"ihex_linear_with_bias",
                   ihex_address_line(4, 0x0800) + ihex_line(0x100, 0, rec1) + ihex_line(0x140, 0, rec2) + ihex_end_line, {"/10"},
                   ff(16) + rec1 + ff(0x30) + rec2},
        image_case{"ihex_linear_lower_record_is_laid_out",
                   ihex_address_line(4, 0x0801) + ihex_line(0, 0, rec1) + ihex_address_line(4, 0x0800) + ihex_line(0x20, 0, rec2) + ihex_end_line,
                   {}, rec2 + ff(0x10000 - 0x20 - 16) + rec1},
        image_case{"ihex_linear_top_bit_gap_is_filled",
                   ihex_address_line(4, 0x7FFF) + ihex_line(0xFFF0, 0, rec1) + ihex_address_line(4, 0x8000) + ihex_line(0x10, 0, rec2) +
                       ihex_end_line,
                   {}, rec1 + ff(16) + rec2},
        // 16-bit addresses that start again at 0000 past 64 KiB, without an
        // extended address record, go on where the records before ended.
        image_case{"ihex_wrapped_16_bit_addresses_continue",
                   ihex_line(0xFFF0, 0, rec1) + ihex_line(0x0000, 0, rec2) + ihex_line(0x0010, 0, rec3) + ihex_end_line, {},
                   rec1 + rec2 + rec3},
        image_case{"ihex_lower_address_that_is_no_continuation",
                   ihex_line(0x0100, 0, rec1) + ihex_line(0x0000, 0, rec2) + ihex_end_line, {},
                   rec2 + ff(0x100 - 16) + rec1},
        image_case{"ihex_no_continuation_after_an_extended_record",
                   ihex_address_line(4, 0) + ihex_line(0xFFF0, 0, rec1) + ihex_line(0x0000, 0, rec2) + ihex_end_line, {},
                   rec2 + ff(0xFFF0 - 16) + rec1},
        image_case{"ihex_linear_ffff_first",
                   ihex_address_line(4, 0xFFFF) + ihex_line(0, 0, rec1) + ihex_line(0x20, 0, rec2) + ihex_end_line, {},
                   rec1 + ff(16) + rec2},
        image_case{"ihex_start_address_records_are_skipped",
                   ihex_line(0, 0, rec1) + ":0400000300001000E9\n" + ":04000005080001F1FD\n" + ihex_line(0x20, 0, rec2) +
                       ihex_end_line,
                   {}, rec1 + ff(16) + rec2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(recflat_test, long_names_are_used_whole)
{
    // With its extension the name has 204 characters, below the 255 that common file systems
    // allow, and the derived output name must be just as long.
    std::string stem(200, 'n');
    dir.write(stem + ".MOT", srec_file({{0, rec1}}));
    tool_result r = run({stem + ".MOT"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read(stem + ".BIN"), rec1);
}

// On POSIX an absolute path starts with '/', just as an option does, so the tool has to tell "/10"
// from a path. The option also stands between the two names, which must not change their roles.
TEST_F(recflat_test, absolute_paths_are_file_names_not_options)
{
    dir.write("A.MOT", srec_file({{0x100, rec1}, {0x140, rec2}}));
    tool_result r = run({dir / "A.MOT", "/10", dir / "OUT.BIN"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("OUT.BIN"), biased(0x10));
}

// Bad records: the decoder's message with the whole line, status 1, and the
// image of an earlier run kept as it was, wherever the line stands.
struct bad_record_case {
    const char *name;
    std::string input;
    std::string message;
};

// The rows put a good record before or after the bad one, so a run can fail after some data was
// already decoded and must still leave the earlier IN.BIN alone.
class recflat_bad_record : public recflat_test, public ::testing::WithParamInterface<bad_record_case> {};

TEST_P(recflat_bad_record, ends_the_run_with_status_1)
{
    const bad_record_case &c = GetParam();
    dir.write("IN.HEX", c.input);
    kit::testing::write_old_outputs(dir, {"IN.BIN"});
    tool_result r = run({"IN.HEX"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, banner + c.message);
    kit::testing::expect_old_outputs(dir, {"IN.BIN"});
}

// S1050010AA00FF fails because its bytes before the checksum add up to BF, which calls for 40. A
// line that ends too early is a data error, not a checksum error: :02001000AA promises two bytes
// and has one. The count in S1010000FE covers the checksum alone and leaves no room for an
// address. Type 04 records are tested fully here, although decode_ihex by itself skips them
// without a checksum test. In the last row the filler line is sized to make the bad record start a
// few bytes before offset 65536.
INSTANTIATE_TEST_SUITE_P(
    records, recflat_bad_record,
    ::testing::Values(
        bad_record_case{"srec_checksum_in_pass_2", srec_line(1, 0, rec1) + "S1050010AA00FF\n",
                        "checksum error = \"S1050010AA00FF\r\n\"\r\n"},
        bad_record_case{"srec_header_in_pass_1", "S1G50010AA00FF\n" + srec_line(1, 0, rec1),
                        "header error = \"S1G50010AA00FF\r\n\"\r\n"},
        bad_record_case{"srec_count_below_address_length", srec_line(1, 0, rec1) + "S1010000FE\n",
                        "header error = \"S1010000FE\r\n\"\r\n"},
        bad_record_case{"ihex_header", ihex_line(0, 0, rec1) + ":\n", "header error = \":\r\n\"\r\n"},
        bad_record_case{"ihex_data", ihex_line(0, 0, rec1) + ":02001000AA\n",
                        "data error = \":02001000AA\r\n\"\r\n"},
        bad_record_case{"ihex_checksum_last_line_without_lf", ihex_line(0, 0, rec1) + ":0100100055AA",
                        "checksum error = \":0100100055AA\"\r\n"},
        bad_record_case{"ihex_linear_checksum",
                        ihex_address_line(4, 0x0800) + ihex_line(0, 0, rec1) + ":020000040801F2\n" + ihex_line(0, 0, rec2),
                        "checksum error = \":020000040801F2\r\n\"\r\n"},
        bad_record_case{"ihex_linear_checksum_in_pass_1", ":020000040800F3\n" + ihex_line(0, 0, rec1),
                        "checksum error = \":020000040800F3\r\n\"\r\n"},
        bad_record_case{"ihex_linear_data", ihex_line(0, 0, rec1) + ":020000040G01F1\n" + ihex_line(0x10, 0, rec2),
                        "data error = \":020000040G01F1\r\n\"\r\n"},
        // Records that would drop or misplace data if skipped.
        bad_record_case{"ihex_linear_count_not_2",
                        ihex_address_line(4, 0x0800) + ihex_line(0, 0, rec1) + ":03000004000100F8\n" +
                            ihex_line(0x20, 0, rec2),
                        "header error = \":03000004000100F8\r\n\"\r\n"},
        bad_record_case{"ihex_type_06", ihex_line(0, 0, rec1) + ":00000006FA\n", "header error = \":00000006FA\r\n\"\r\n"},
        bad_record_case{"srec_s4", srec_line(1, 0, rec1) + "S4030000FC\n", "header error = \"S4030000FC\r\n\"\r\n"},
        bad_record_case{"ihex_segment_cut", ihex_line(0, 0, rec1) + ":0200000210\n" + ihex_line(0x10, 0, rec2),
                        "data error = \":0200000210\r\n\"\r\n"},
        // Quoted as read: the CR of a CR LF goes, a CR before it stays.
        bad_record_case{"srec_checksum_crlf", crlf(srec_line(1, 0, rec1) + "S1050010AA00FF\n"),
                        "checksum error = \"S1050010AA00FF\r\n\"\r\n"},
        bad_record_case{"srec_checksum_cr_cr_lf", srec_line(1, 0, rec1) + "S1050010AA00FF\r\r\n",
                        "checksum error = \"S1050010AA00FF\r\r\n\"\r\n"},
        bad_record_case{"ihex_checksum_crlf_no_lf_after", crlf(ihex_line(0, 0, rec1)) + ":0100100055AA\r",
                        "checksum error = \":0100100055AA\r\"\r\n"},
        // The bad line runs across the input's first two fills.
        bad_record_case{"srec_checksum_across_fills",
                        crlf(srec_line(1, 0, rec1) + std::string(65536 - 8 - srec_line(1, 0, rec1).size() - 2, ';') + "\n" +
                             "S1050010AA00FF\n"),
                        "checksum error = \"S1050010AA00FF\r\n\"\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(recflat_test, missing_input_and_directory_input_cannot_be_opened)
{
    ASSERT_TRUE(std::filesystem::create_directory(dir.path() / "D.MOT"));
    for (std::string name : {"NOPE.MOT", "D.MOT"}) {
        SCOPED_TRACE(name);
        tool_result r = run({name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, banner + cannot_open(name));
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"D.MOT"});
}

// Covers a read-only file, a directory and a path through a directory that does not exist. The
// verdict is already on standard output, so the input is examined before the output is opened.
TEST_F(recflat_test, output_that_cannot_be_opened)
{
    const std::string input = srec_file({{0, rec1}});
    dir.write("A.MOT", input);
    dir.write("RO.BIN", "keep");
    // Asserted, because without the read-only state the row would test an ordinary overwrite.
    ASSERT_TRUE(kit::testing::make_read_only(dir / "RO.BIN"));
    ASSERT_TRUE(std::filesystem::create_directory(dir.path() / "DIR.BIN"));
    // Read-only is the owner write bit (the read-only attribute on
    // Windows), tested by the tool itself: the refusal holds for root too.
    for (std::string out : {"RO.BIN", "DIR.BIN", "NODIR/X.BIN"}) {
        SCOPED_TRACE(out);
        tool_result r = run({"A.MOT", out});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, says_srec);
        EXPECT_EQ(r.err, banner + cannot_open(out));
    }
    EXPECT_EQ(dir.read("RO.BIN"), "keep");
}

// An output that is the input, however it is named: refused before
// anything is written, and every file stays as it was.
struct own_input_case {
    // named is the output as the message must quote it: the spelling from the command line, or the
    // derived name when none was given. host limits a row to the system where that spelling
    // reaches the same file.
    const char *name;
    std::vector<std::string> args;
    std::string named;
    on_host host = on_host::every;
};

class recflat_own_input : public recflat_test, public ::testing::WithParamInterface<own_input_case> {};

TEST_P(recflat_own_input, is_never_overwritten)
{
    const own_input_case &c = GetParam();
    KIT_ONLY_ON(c.host);
    // A valid Intel HEX file, so the format is recognised and the refusal can only come from the
    // choice of output.
    const std::string input = ihex_line(0, 0, rec1);
    dir.write("A.BIN", input);
    // A hard link is the same file under an unrelated name, so comparing names alone could not
    // find the clash.
    std::filesystem::create_hard_link(dir.path() / "A.BIN", dir.path() / "LINK.HEX");
    std::vector<std::string> names = {"A.BIN", "LINK.HEX"};
    // The symbolic links are made on POSIX only. LINK.BIN is there because it is the name derived
    // from LINK.HEX. names is kept sorted, to match the listing it is compared with.
    if (kit::testing::applies_here(on_host::posix)) {
        std::filesystem::create_symlink("A.BIN", dir.path() / "SYM.BIN");
        std::filesystem::create_symlink("A.BIN", dir.path() / "LINK.BIN");
        names = {"A.BIN", "LINK.BIN", "LINK.HEX", "SYM.BIN"};
    }
    tool_result r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, says_ihex);
    EXPECT_EQ(r.err, banner + cannot_open(c.named));
    // The listing must be unchanged, so a temporary file left behind would fail the test as well.
    EXPECT_EQ(dir.names(), names);
    for (const std::string &name : names)
        EXPECT_EQ(dir.read(name), input) << name;
}

// Between them the rows reach the input by the same name, by another path, through a hard link and
// through a symbolic link, both as an explicit output and as a derived one. With LINK.HEX alone
// the derived LINK.BIN leads to A.BIN, which is the input itself under its other name.
INSTANTIATE_TEST_SUITE_P(
    outputs, recflat_own_input,
    ::testing::Values(own_input_case{"derived_name_is_the_input", {"A.BIN"}, "A.BIN"},
                      own_input_case{"output_named_as_the_input", {"A.BIN", "A.BIN"}, "A.BIN"},
                      own_input_case{"output_names_the_input_by_another_path", {"A.BIN", "./A.BIN"}, "./A.BIN"},
                      own_input_case{"input_through_a_link", {"LINK.HEX", "./A.BIN"}, "./A.BIN"},
                      own_input_case{"output_is_a_link_to_the_input", {"A.BIN", "LINK.HEX"}, "LINK.HEX"},
                      own_input_case{"output_is_a_symbolic_link_to_the_input", {"A.BIN", "SYM.BIN"}, "SYM.BIN",
                                     on_host::posix},
                      own_input_case{"derived_name_is_a_symbolic_link_to_the_input", {"LINK.HEX"}, "LINK.BIN",
                                     on_host::posix},
                      // Windows drops a trailing dot or space and ignores case.
                      own_input_case{"output_names_the_input_with_a_trailing_dot", {"A.BIN", "a.bin."}, "a.bin.",
                                     on_host::windows},
                      own_input_case{"output_names_the_input_with_dot_and_space", {"A.BIN", "A.BIN. "}, "A.BIN. ",
                                     on_host::windows}),
    [](const auto &info) { return std::string(info.param.name); });

// The device can be opened and the failure comes with writing, so the format is announced first.
// No size summary may follow a failed write.
TEST_F(recflat_test, full_disk_is_a_write_error)
{
    dir.write("A.MOT", contiguous_records(0x100));
    tool_result r = run({"A.MOT", kit::testing::full_device()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, says_srec);
    EXPECT_EQ(r.err, banner + "write error\r\n");
}

// The input opens but cannot be read, which must give "read error" and not the message for a file
// that cannot be opened. No format is announced and no output is left.
TEST_F(recflat_test, failing_input_is_a_read_error)
{
    tool_result r = run({kit::testing::failing_input_device(), "OUT.BIN"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, banner + "read error\r\n");
    EXPECT_FALSE(dir.exists("OUT.BIN"));
}

// A pipe delivers its bytes once, and the tool goes over its input again after looking at the
// format. The run must end with an error rather than leave an empty or partial OUT.BIN.
TEST_F(recflat_test, input_that_cannot_be_read_twice_is_a_read_error)
{
    // Small enough to sit in the pipe whole, so the writer never blocks.
    kit::testing::pipe_input pipe(dir, "PIPE.MOT", {srec_file({{0, rec1}})});
    tool_result r = run({pipe.path(), "OUT.BIN"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, banner + "read error\r\n");
    EXPECT_FALSE(dir.exists("OUT.BIN"));
}

// objcopy, where installed, is an independent writer of both formats.
struct oracle_case {
    // size matters to the record type as well: objcopy picks the shortest address form that
    // reaches the end, so 0x10000 bytes fit S1 records and 0x100000 need S2. S3 has to be forced.
    const char *name;
    std::vector<std::string> objcopy_args;
    std::size_t size;
};

class recflat_oracle : public recflat_test, public ::testing::WithParamInterface<oracle_case> {};

// objcopy is a program of the POSIX build machine: the Windows tools meet
// it through the shipped example files and the round trips instead.
bool objcopy_installed()
{
    // The same fixed path is used to start the program, so a copy elsewhere on the search path
    // does not count.
    return std::filesystem::exists("/usr/bin/objcopy");
}

TEST_P(recflat_oracle, reads_back_what_objcopy_wrote)
{
    KIT_ONLY_ON(kit::testing::on_host::posix);
    if (!objcopy_installed())
        GTEST_SKIP() << "objcopy is not installed";
    const oracle_case &c = GetParam();
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    const std::string data = kit::testing::random_bytes(c.size, 7);
    dir.write("DATA.RAW", data);
    std::vector<std::string> args{"-I", "binary"};
    args.insert(args.end(), c.objcopy_args.begin(), c.objcopy_args.end());
    args.push_back("DATA.RAW");
    args.push_back("DATA.REC");
    // Asserted, since without DATA.REC the tool's own result would say nothing.
    ASSERT_EQ(dir.run("/usr/bin/objcopy", args).status, 0);
    tool_result r = run({"DATA.REC", "OUT.BIN"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Compared inside EXPECT_TRUE so that a mismatch does not print up to a megabyte of binary
    // data.
    EXPECT_TRUE(dir.read("OUT.BIN") == data);
}

// The last row starts eight bytes below a 64 KiB boundary and runs to 0x0803FFF8, so it crosses
// three boundaries and needs new extended address records on the way. The image still equals the
// data, because it starts at the lowest address and not at 0.
INSTANTIATE_TEST_SUITE_P(
    objcopy, recflat_oracle,
    ::testing::Values(oracle_case{"s19", {"-O", "srec"}, 0x10000},
                      oracle_case{"s28", {"-O", "srec"}, 0x100000},
                      oracle_case{"s37", {"-O", "srec", "--srec-forceS3"}, 0x100000},
                      oracle_case{"ihex", {"-O", "ihex"}, 0x100000},
                      oracle_case{"ihex_linear", {"-O", "ihex", "--change-addresses", "0x0800FFF8"}, 0x30000}),
    [](const auto &info) { return std::string(info.param.name); });

// And as a reader: objcopy lays out the same file as recflat does, gaps
// filled with 0xFF from the lowest address on, whatever the records' order.
struct layout_case {
    // format is the input format handed to objcopy; recflat gets no such hint and has to recognise
    // the file itself.
    const char *name;
    std::string input;
    std::size_t size;  // of the image, so that a row cannot pass empty
    const char *format = "ihex";
};

// S3 records of 16 bytes for each block, in the order given.
std::string s3_blocks(const std::vector<std::pair<unsigned long, std::string>> &blocks)
{
    // Blocks are not sorted, so a row can put a high block first and force the layout pass.
    std::string s;
    for (const auto &[address, data] : blocks)
        for (std::size_t i = 0; i < data.size(); i += 16)
            s += srec_line(3, static_cast<std::uint32_t>(address + i), data.substr(i, 16));
    return s + "S70500000000FA\n";
}

class recflat_objcopy_layout : public recflat_test, public ::testing::WithParamInterface<layout_case> {};

TEST_P(recflat_objcopy_layout, lays_out_the_file_as_objcopy_does)
{
    KIT_ONLY_ON(kit::testing::on_host::posix);
    if (!objcopy_installed())
        GTEST_SKIP() << "objcopy is not installed";
    const layout_case &c = GetParam();
    dir.write("IN.HEX", c.input);
    // Both programs read the same IN.HEX. Without the gap-fill option objcopy would fill gaps with
    // zeros, and the images would differ wherever there is a gap.
    ASSERT_EQ(dir.run("/usr/bin/objcopy", {"-I", c.format, "-O", "binary", "--gap-fill", "0xFF", "IN.HEX", "WANT.BIN"})
                  .status,
              0);
    const std::string want = dir.read("WANT.BIN");
    // Checks objcopy's image against the size worked out by hand before it serves as the
    // reference.
    ASSERT_EQ(want.size(), c.size);
    tool_result r = run({"IN.HEX", "OUT.BIN"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, banner + summary(c.size));
    EXPECT_TRUE(dir.read("OUT.BIN") == want);
}

// Each size is the end of the highest block minus the start of the lowest. The segment row runs
// from 0x10000 + 0xFFF0 = 0x1FFF0 to 0x20020, which is 0x30. The three S-record blocks run from
// 0x100 to 0x2100, which is 0x2000. In the top-bit row the lower block, at 0x7FFFFFF0, comes
// second; signed addresses would put the two blocks in the wrong order.
INSTANTIATE_TEST_SUITE_P(
    objcopy, recflat_objcopy_layout,
    ::testing::Values(
        layout_case{"linear_gap_across_64k",
                    ihex_address_line(4, 0x0800) + ihex_line(0, 0, "\x11\x22\x33") + ihex_address_line(4, 0x0801) +
                        ihex_line(0, 0, "\x44\x55\x66\x77") + ":04000005080001F1FD\n" + ihex_end_line,
                    0x10004},
        layout_case{"segment_gap_across_64k",
                    ihex_address_line(2, 0x1000) + ihex_line(0xFFF0, 0, rec1) + ihex_address_line(2, 0x2000) + ihex_line(0x10, 0, rec2) +
                        ihex_end_line,
                    0x30},
        layout_case{"linear_blocks",
                    ihex_linear_file({{0x0800FF00, kit::testing::random_bytes(0x300, 3)},
                                      {0x08030010, kit::testing::random_bytes(0x40, 4)}}),
                    0x08030050 - 0x0800FF00},
        // A boot loader after the application, as cat puts them together.
        layout_case{"srec_high_block_first",
                    s3_blocks({{0x00010000, kit::testing::random_bytes(0x7F0, 5)},
                               {0x00000000, kit::testing::random_bytes(0x400, 6)}}),
                    0x107F0, "srec"},
        layout_case{"srec_three_blocks_out_of_order",
                    s3_blocks({{0x2000, kit::testing::random_bytes(0x100, 7)},
                               {0x0100, kit::testing::random_bytes(0x80, 8)},
                               {0x1000, kit::testing::random_bytes(0x40, 9)}}),
                    0x2000 + 0x100 - 0x100, "srec"},
        layout_case{"srec_top_bit_small_span",
                    s3_blocks({{0x80000010, rec2}, {0x7FFFFFF0, rec1}}), 0x30, "srec"},
        layout_case{"ihex_linear_blocks_out_of_order",
                    ihex_linear_file({{0x08030010, kit::testing::random_bytes(0x40, 4)},
                                      {0x0800FF00, kit::testing::random_bytes(0x300, 3)}}),
                    0x08030050 - 0x0800FF00}),
    [](const auto &info) { return std::string(info.param.name); });

// Laying out needs an output that can seek.  (A FIFO is POSIX's.)
#ifndef _WIN32
TEST_F(recflat_test, records_that_do_not_rise_cannot_go_to_a_device_or_fifo)
{
    KIT_ONLY_ON(kit::testing::on_host::posix);
    dir.write("OOO.MOT", srec_file({{0x200, rec1}, {0x100, rec2}}));
    ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0666), 0);
    std::string drained;
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs a
    // thread of its own while the tool runs. Its read ends when the tool closes the FIFO or exits.
    std::thread reader([&] { drained = kit::testing::read_file(dir / "FIFO"); });
    const tool_result to_fifo = run({"OOO.MOT", "FIFO"});
    // Joined before the results are checked: destroying a thread that is still joinable would
    // terminate the test program.
    reader.join();
    EXPECT_EQ(to_fifo.status, 1);
    EXPECT_EQ(to_fifo.out, says_srec);
    EXPECT_EQ(to_fifo.err, banner + "write error\r\n");

    // The null device accepts any write, so only the tool's own test for an output that can seek
    // can produce this error.
    const tool_result to_null = run({"OOO.MOT", kit::testing::null_device()});
    EXPECT_EQ(to_null.status, 1);
    EXPECT_EQ(to_null.err, banner + "write error\r\n");
}
#endif

// An image of imgcast's before its extended records: 16-bit addresses
// that start again at 0000 every 64 KiB, read back to the same bytes.
TEST_F(recflat_test, reads_back_wrapped_16_bit_intel_hex)
{
    // 200000 bytes are three full 64 KiB stretches and 3392 bytes more, so the addresses start
    // again at 0000 three times.
    const std::string image = kit::testing::random_bytes(200000, 12);
    std::string text;
    // 16 divides 65536, so the last record before a restart is at FFF0 and ends exactly at
    // 0x10000. The tool can only take the following 0000 as a continuation because of that, and
    // because no extended address record is written.
    for (std::size_t i = 0; i < image.size(); i += 16)
        text += ihex_line(static_cast<std::uint32_t>(i & 0xFFFF), 0, image.substr(i, 16));
    dir.write("OLD.HEX", text + ihex_end_line);
    const tool_result r = run({"OLD.HEX", "OUT.BIN"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, says_ihex);
    EXPECT_TRUE(dir.read("OUT.BIN") == image);
}

}  // namespace

// Inputs no well-behaved program writes, and names no careful user types:
// each run's exact outcome (standard output, standard error, status, every
// file left in the directory and its bytes), and for the large fill its
// time.
#include <chrono>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_outputs.hpp"
#include "host_only.hpp"
#include "run_tool.hpp"

namespace {

using namespace kit::testing;

struct file {
    std::string name;
    std::string bytes;
};

struct hostile_case {
    const char *name;
    std::string exe;
    std::vector<std::string> dirs;  // made first, in order
    std::vector<file> inputs;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    std::vector<file> outputs;  // with the inputs, all that the directory holds afterwards
    int within_ms = 0;          // 0: not timed
    on_host host = on_host::every;
};

void PrintTo(const hostile_case &c, std::ostream *os) { *os << c.name; }

const std::string recflat_banner = "RECFLAT Version 1.4\r\n";
const std::string rec1 = random_bytes(16, 31);
const std::string rec2 = random_bytes(16, 32);
const std::string rec3 = random_bytes(16, 33);
const std::string s1_1 = srec_line(1, 0x0000, rec1);
const std::string s1_2 = srec_line(1, 0x0010, rec2);
const std::string s1_3 = srec_line(1, 0x0020, rec3);
const std::string ihex_1 = ihex_line(0x0000, 0, rec1);

// Random bytes (NUL, CR, LF, 0xFF and all) with no "S" or ":", so that no
// line can be taken for a record; with or without 0x1A.
std::string garbage(bool ctrl_z)
{
    std::string g = random_bytes(64 * 1024, 34);
    for (char &c : g)
        if (c == 'S' || c == ':' || (!ctrl_z && c == '\x1A'))
            c = '.';
    return g;
}

std::string without_lf(const std::string &line) { return line.substr(0, line.size() - 1); }

// recflat's own words.
std::string recflat_cannot_open(const std::string &name) { return crlf(name) + console(" のファイルが開けない\n"); }

// A relative path of exactly 4,000 bytes: 19 directories of 199 bytes,
// then a 196-byte stem and its extension.
const std::string deep_dir = [] {
    std::string d;
    for (int i = 0; i < 19; ++i)
        d += std::string(199, static_cast<char>('a' + i)) + "/";
    return d;
}();
std::vector<std::string> deep_dirs()
{
    std::vector<std::string> v;
    for (std::size_t at = deep_dir.find('/'); at != std::string::npos; at = deep_dir.find('/', at + 1))
        v.push_back(deep_dir.substr(0, at));
    return v;
}
const std::string deep_stem = deep_dir + std::string(196, 'f');

const std::string not_utf8 = "\xFF\xC0\x80";  // no lead byte, not UTF-8
const std::string lanes = random_bytes(1001, 35);
const std::string lanefork_err = "LANEFORK Version 1.2\r\n" + lanefork_summary(501, 500);
const std::string laneknit_err = "LANEKNIT Version 1.2\r\n" + laneknit_summary(500);
const std::string imgcast_err = "IMGCAST Version 1.2\r\n" + imgcast_summary(1001);

std::vector<hostile_case> cases()
{
    const std::string ten_mb(10'000'000, 'F');
    return {
        // ---- contents, through recflat ----
        // Not a hex file at all: nothing to convert, nothing made.
        {"binary_garbage", RECFLAT_PATH, {}, {{"IN.HEX", garbage(true)}}, {"IN.HEX"}, 1, says_unknown,
         recflat_banner, {}},
        {"binary_garbage_after_a_record", RECFLAT_PATH, {}, {{"IN.MOT", s1_1 + garbage(false)}}, {"IN.MOT"}, 0,
         says_srec, recflat_banner + recflat_summary(16), {{"IN.BIN", rec1}}},
        // A line ends at its NUL for the decoder, and so does its quote.
        {"nul_inside_an_s_record", RECFLAT_PATH, {}, {{"IN.MOT", s1_1 + s1_2.substr(0, 10) + '\0' + s1_2.substr(11)}},
         {"IN.MOT"}, 1, says_srec, recflat_banner + "checksum error = \"" + s1_2.substr(0, 10) + "\"\r\n",
         {}},
        {"nul_inside_an_intel_record", RECFLAT_PATH, {}, {{"IN.HEX", ihex_1 + ":10001000" + '\0' + "00\n"}},
         {"IN.HEX"}, 1, says_ihex, recflat_banner + "data error = \":10001000\"\r\n", {}},
        // Read in pieces of 1023 bytes, each taken as a line.
        {"ten_mb_line_of_hex_digits", RECFLAT_PATH, {}, {{"IN.MOT", "S1" + ten_mb}}, {"IN.MOT"}, 1, says_srec,
         recflat_banner + "checksum error = \"S1" + ten_mb.substr(0, 1021) + "\"\r\n", {}},
        {"ten_mb_line_after_a_record", RECFLAT_PATH, {}, {{"IN.MOT", without_lf(s1_1) + std::string(10'000'000, 'x')}},
         {"IN.MOT"}, 0, says_srec, recflat_banner + recflat_summary(16), {{"IN.BIN", rec1}}},
        {"ctrl_z_between_records", RECFLAT_PATH, {}, {{"IN.MOT", s1_1 + "\x1A" + s1_2}}, {"IN.MOT"}, 0, says_srec,
         recflat_banner + recflat_summary(16), {{"IN.BIN", rec1}}},
        {"ctrl_z_inside_a_record", RECFLAT_PATH, {}, {{"IN.MOT", s1_1 + s1_2.substr(0, 10) + "\x1A" + s1_2.substr(10)}},
         {"IN.MOT"}, 1, says_srec, recflat_banner + "checksum error = \"" + s1_2.substr(0, 10) + "\"\r\n",
         {}},
        // A lone CR ends no line: the three records are one line, and what
        // follows the first record's checksum is not read.
        {"cr_only_line_ends", RECFLAT_PATH, {},
         {{"IN.MOT", without_lf(s1_1) + "\r" + without_lf(s1_2) + "\r" + without_lf(s1_3) + "\r"}}, {"IN.MOT"}, 0,
         says_srec, recflat_banner + recflat_summary(16), {{"IN.BIN", rec1}}},
        {"count_overruns_an_s_record", RECFLAT_PATH, {}, {{"IN.MOT", s1_1 + "S1FF0000AABB\n"}}, {"IN.MOT"}, 1,
         says_srec, recflat_banner + "checksum error = \"S1FF0000AABB\r\n\"\r\n", {}},
        {"count_overruns_an_intel_record", RECFLAT_PATH, {}, {{"IN.HEX", ihex_1 + ":FF000000AA\n"}}, {"IN.HEX"}, 1,
         says_ihex, recflat_banner + "data error = \":FF000000AA\r\n\"\r\n", {}},
        // Addresses are unsigned 32-bit values; a record may end past
        // 0xFFFFFFFF.
        {"s3_top_bit_set_with_a_gap", RECFLAT_PATH, {},
         {{"IN.MOT", srec_line(3, 0x80000000u, rec1) + srec_line(3, 0x80000020u, rec2)}}, {"IN.MOT"}, 0,
         says_srec, recflat_banner + recflat_summary(48), {{"IN.BIN", rec1 + std::string(16, '\xFF') + rec2}}},
        {"s3_into_the_top_bit", RECFLAT_PATH, {},
         {{"IN.MOT", srec_line(3, 0x7FFFFFF0u, rec1) + srec_line(3, 0x80000000u, rec2)}}, {"IN.MOT"}, 0,
         says_srec, recflat_banner + recflat_summary(32), {{"IN.BIN", rec1 + rec2}}},
        // Past 0xFFFFFFFF the address space goes on at 0.
        {"s3_top_bit_wrapping_to_zero", RECFLAT_PATH, {},
         {{"IN.MOT", srec_line(3, 0xFFFFFFF0u, rec1) + srec_line(3, 0x00000000u, rec2)}}, {"IN.MOT"}, 0,
         says_srec, recflat_banner + recflat_summary(32), {{"IN.BIN", rec1 + rec2}}},
        {"s3_ending_past_the_top", RECFLAT_PATH, {},
         {{"IN.MOT", srec_line(3, 0xFFFFFFE8u, rec1) + srec_line(3, 0xFFFFFFF8u, rec2)}}, {"IN.MOT"}, 0,
         says_srec, recflat_banner + recflat_summary(32), {{"IN.BIN", rec1 + rec2}}},
        // Ends are full numbers: after a record that ends at 2^32 only one
        // that starts exactly there (at 0) goes on; a lower one makes the
        // file one laid out by address.  Nothing fills 4 GiB.
        {"s3_ending_at_the_top_then_lower", RECFLAT_PATH, {},
         {{"IN.MOT", srec_line(3, 0xFFFFFFF0u, rec1) + srec_line(3, 0xFFFFFFE0u, rec2)}}, {"IN.MOT"}, 0,
         says_srec, recflat_banner + recflat_summary(32), {{"IN.BIN", rec2 + rec1}}},
        {"s3_twice_at_the_top", RECFLAT_PATH, {},
         {{"IN.MOT", srec_line(3, 0xFFFFFFF0u, rec1) + srec_line(3, 0xFFFFFFF0u, rec2)}}, {"IN.MOT"}, 0,
         says_srec, recflat_banner + recflat_summary(16), {{"IN.BIN", rec2}}},
        // The write position is a full number too: a negative bias that
        // takes it past 2^32 gives what the same bias gives lower down.
        {"bias_taking_the_position_past_the_top", RECFLAT_PATH, {},
         {{"IN.MOT", srec_line(3, 0x90000000u, rec1) + srec_line(3, 0x90000010u, rec2)}}, {"IN.MOT", "/-80000000"},
         0, says_srec, recflat_banner + recflat_summary(32), {{"IN.BIN", rec1 + rec2}}},
        {"bias_at_the_top", RECFLAT_PATH, {},
         {{"IN.MOT", srec_line(3, 0xFFFFFFE0u, rec1) + srec_line(3, 0xFFFFFFF0u, rec2)}}, {"IN.MOT", "/-10"}, 0,
         says_srec, recflat_banner + recflat_summary(32), {{"IN.BIN", rec1 + rec2}}},
        // The fill is written a buffer at a time, and draws no display.
        {"sixteen_mib_fill", RECFLAT_PATH, {},
         {{"IN.MOT", srec_line(3, 0, rec1) + srec_line(3, 0x01000000u, rec2)}}, {"IN.MOT"}, 0, says_srec,
         recflat_banner + recflat_summary(0x01000010), {{"IN.BIN", rec1 + std::string(0x01000000 - 16, '\xFF') + rec2}},
         1000},

        // ---- names, each derived from as typed ----
        {"name_with_spaces", RECFLAT_PATH, {}, {{"MY ROM.MOT", s1_1}}, {"MY ROM.MOT"}, 0, says_srec,
         recflat_banner + recflat_summary(16), {{"MY ROM.BIN", rec1}}},
        // A line feed, or bytes the ANSI code page cannot read, make no
        // Windows name: these are POSIX's.
        {"name_with_a_newline", RECFLAT_PATH, {}, {{"MY\nROM.MOT", s1_1}}, {"MY\nROM.MOT"}, 0, says_srec,
         recflat_banner + recflat_summary(16), {{"MY\nROM.BIN", rec1}}, 0, on_host::posix},
        // A name on standard error goes through the text mode like any text.
        {"missing_name_with_a_newline", RECFLAT_PATH, {}, {}, {"NO\nSUCH.MOT"}, 1, "",
         recflat_banner + recflat_cannot_open("NO\nSUCH.MOT"), {}, 0, on_host::posix},
        {"name_not_utf8_lanefork", LANEFORK_PATH, {}, {{not_utf8 + ".BIN", lanes}}, {not_utf8 + ".BIN"}, 0, "",
         lanefork_err, {{not_utf8 + ".EVN", lane(lanes, 0)}, {not_utf8 + ".ODD", lane(lanes, 1)}}, 0, on_host::posix},
        {"name_not_utf8_laneknit", LANEKNIT_PATH, {},
         {{not_utf8 + ".EVN", lane(lanes, 0)}, {not_utf8 + ".ODD", lane(lanes, 1)}},
         {not_utf8 + ".EVN", not_utf8 + ".ODD"}, 0, "", laneknit_err, {{not_utf8 + ".BIN", lanes}}, 0, on_host::posix},
        {"names_with_a_newline_and_spaces_imgcast", IMGCAST_PATH, {}, {{"MY\nROM.BIN", lanes}},
         {"MY\nROM.BIN", "MY ROM .HEX"}, 0, "", imgcast_err, {{"MY ROM .HEX", ihex_text(lanes)}}, 0, on_host::posix},
        // The test's own walk of the tree (std::filesystem) stops at
        // MAX_PATH on Windows; the tools' long names there are the tool
        // tests' (imgcast's names of any length).
        {"path_of_4000_bytes_recflat", RECFLAT_PATH, deep_dirs(), {{deep_stem + ".MOT", s1_1}}, {deep_stem + ".MOT"},
         0, says_srec, recflat_banner + recflat_summary(16), {{deep_stem + ".BIN", rec1}}, 0, on_host::posix},
        {"path_of_4000_bytes_lanefork", LANEFORK_PATH, deep_dirs(), {{deep_stem + ".BIN", lanes}}, {deep_stem + ".BIN"},
         0, "", lanefork_err, {{deep_stem + ".EVN", lane(lanes, 0)}, {deep_stem + ".ODD", lane(lanes, 1)}}, 0,
         on_host::posix},
        // A name that no file can take is refused where it is opened, before
        // a byte is converted, and nothing is made: not even the first lane.
        {"empty_output_name_recflat", RECFLAT_PATH, {}, {{"IN.MOT", s1_1}}, {"IN.MOT", ""}, 1, says_srec,
         recflat_banner + recflat_cannot_open(""), {}},
        {"empty_output_name_imgcast", IMGCAST_PATH, {}, {{"IN.BIN", lanes}}, {"IN.BIN", ""}, 1, "",
         "IMGCAST Version 1.2\r\n" + cannot_open(""), {}},
        {"empty_odd_name_lanefork", LANEFORK_PATH, {}, {{"IN.BIN", lanes}}, {"IN.BIN", "E.DAT", ""}, 1, "",
         "LANEFORK Version 1.2\r\n" + cannot_open(""), {}},
        {"empty_output_name_laneknit", LANEKNIT_PATH, {}, {{"IN.EVN", lane(lanes, 0)}, {"IN.ODD", lane(lanes, 1)}},
         {"IN.EVN", "IN.ODD", ""}, 1, "", "LANEKNIT Version 1.2\r\n" + cannot_open(""), {}},
        {"output_name_ending_in_a_separator", RECFLAT_PATH, {"sub"}, {{"IN.MOT", s1_1}}, {"IN.MOT", "sub/"}, 1,
         says_srec, recflat_banner + recflat_cannot_open("sub/"), {}},
        {"odd_name_in_a_missing_directory", LANEFORK_PATH, {}, {{"IN.BIN", lanes}}, {"IN.BIN", "E.DAT", "no/O.DAT"},
         1, "", "LANEFORK Version 1.2\r\n" + cannot_open("no/O.DAT"), {}},
        {"odd_name_ending_in_a_backslash", LANEFORK_PATH, {}, {{"IN.BIN", lanes}}, {"IN.BIN", "E.DAT", "no\\"},
         1, "", "LANEFORK Version 1.2\r\n" + cannot_open("no\\"), {}},
        // No file system takes a component of 4,000 bytes: the name comes
        // back whole in the message.
        {"name_of_4000_bytes", RECFLAT_PATH, {}, {}, {std::string(3996, 'n') + ".MOT"}, 1, "",
         recflat_banner + recflat_cannot_open(std::string(3996, 'n') + ".MOT"), {}},
    };
}

// Every path below the directory, relative to it.
std::set<std::string> tree(const temp_dir &dir)
{
    std::set<std::string> paths;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir.path()))
        paths.insert(e.path().lexically_relative(dir.path()).string());
    return paths;
}

class hostile_input : public ::testing::TestWithParam<hostile_case> {};

TEST_P(hostile_input, has_exactly_this_outcome)
{
    const hostile_case &c = GetParam();
    KIT_ONLY_ON(c.host);
    temp_dir dir;
    std::set<std::string> want_tree;
    for (const std::string &d : c.dirs) {
        ASSERT_TRUE(std::filesystem::create_directory(dir.path() / d)) << d.size();
        want_tree.insert(d);
    }
    for (const file &in : c.inputs) {
        dir.write(in.name, in.bytes);
        want_tree.insert(in.name);
    }
    const auto started = std::chrono::steady_clock::now();
    const tool_result r = dir.run(c.exe, c.args);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();

    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    for (const file &out : c.outputs) {
        SCOPED_TRACE(out.name.substr(out.name.size() > 60 ? out.name.size() - 60 : 0));
        want_tree.insert(out.name);
        ASSERT_TRUE(dir.exists(out.name));
        const std::string got = dir.read(out.name);
        EXPECT_EQ(got.size(), out.bytes.size());
        EXPECT_TRUE(got == out.bytes);
    }
    EXPECT_TRUE(tree(dir) == want_tree) << "files were made or lost";
    if (c.within_ms > 0) {
        EXPECT_LT(ms, c.within_ms);
    }
}

INSTANTIATE_TEST_SUITE_P(inputs_and_names, hostile_input, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

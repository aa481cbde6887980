// imgcast as a user runs it: exact bytes on both console streams, in the
// record file, and the exit status.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_text.hpp"
#include "help_texts.hpp"
#include "host_only.hpp"
#include "record_lines.hpp"
#include "old_outputs.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::cannot_open;
using kit::testing::console;
using kit::testing::crlf;
using kit::testing::hex_text;
using kit::testing::on_host;
using kit::testing::read_error;
using kit::testing::size_text;
using kit::testing::temp_dir;
using kit::testing::tool_result;
using kit::testing::write_error;

const std::string exe = IMGCAST_PATH;
const std::string banner = console(kit::testing::imgcast_banner);
const std::string help = console(kit::testing::imgcast_help);
const std::string bad_address = console("ｱﾄﾞﾚｽの指定がおかしい\n");
// This message has no line end, unlike the one above, and the exact comparisons hold the tool to
// that.
const std::string no_input = console("入力ﾌｧｲﾙが指定してない");
const std::string end_record = ":00000001FF\r\n";

// The second address is the one after the last byte: size 1 at 0x8000 gives 8000~8001. The sum is
// taken in 32 bits, so a byte at 0xFFFFFFFF ends at 0, and an empty input shows the start address
// twice.
std::string summary(std::uint32_t size, std::uint32_t start)
{
    return console("\r入力ﾌｧｲﾙｻｲｽﾞ : " + size_text(size) + "\n" + "\r出力ｱﾄﾞﾚｽ    : " + hex_text(start, 4) + "~" +
                   hex_text(start + size, 4) + "\n");
}

// The records built a byte at a time, independently of the tool: 16 bytes
// each, cut at 64 KiB boundaries, the upper address bits in their own
// records.
std::string expected_records(const std::string &bytes, std::uint32_t address)
{
    // The helper's lines are the data and upper bits' records; the end record is added here, so an
    // empty input still expects that one line.
    return crlf(kit::testing::imgcast_lines(bytes, address)) + end_record;
}

// The values start again at 00 after 256 bytes, so a block that is lost or out of order within
// such a run changes the expected text.
std::string counting_bytes(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i & 0xFF);
    return s;
}

void expect_result(const tool_result &r, int status, const std::string &out, const std::string &err)
{
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, err);
}

TEST(imgcast_tool, no_argument_writes_banner_and_help_to_standard_error)
{
    temp_dir dir;
    // Asking for help counts as success, yet the text goes to standard error, which leaves
    // standard output free for records alone.
    expect_result(dir.run(exe, {}), 0, "", banner + help);
    EXPECT_TRUE(dir.names().empty());
}

// ---- conversions by input size ----

struct size_case {
    const char *name;
    std::size_t size;
    std::string option;  // empty: none
    // The same address as in the option, written as a number. Nothing derives one from the other,
    // so both must be changed together.
    std::uint32_t start;
    std::string records;  // empty: the independently formatted records
};

// The short cases spell out their records, which also guards against an error shared with the
// helper: in "twenty", 04+10+10+11+12+13 is 0x5A, so the checksum is A6. The long ones rely on the
// helper. The last one puts 16 bytes below the 32-bit wrap and 199984 after it, so the upper bits
// run through FFFF, 0, 1, 2 and 3.
std::vector<size_case> size_cases()
{
    return {
        {"empty", 0, "", 0, end_record},
        {"sixteen", 16, "", 0, ":10000000000102030405060708090A0B0C0D0E0F78\r\n" + end_record},
        {"twenty", 20, "", 0,
         ":10000000000102030405060708090A0B0C0D0E0F78\r\n:0400100010111213A6\r\n" + end_record},
        {"empty_at_8000", 0, "/8000", 0x8000, end_record},
        {"block_256", 256, "", 0, ""},
        {"block_257", 257, "", 0, ""},
        {"block_4096_at_8000", 4096, "/8000", 0x8000, ""},
        {"address_field_wraps", 32, "/FFF0", 0xFFF0,
         ":10FFF000000102030405060708090A0B0C0D0E0F89\r\n"
         ":020000040001F9\r\n"
         ":10000000101112131415161718191A1B1C1D1E1F78\r\n" +
             end_record},
        // The block across 0x10000 is cut there; the blocks after it stay
        // 16 bytes from the start address.
        {"block_cut_at_64k", 32, "/FFF8", 0xFFF8,
         ":08FFF8000001020304050607E5\r\n"
         ":020000040001F9\r\n"
         ":0800000008090A0B0C0D0E0F9C\r\n"
         ":10000800101112131415161718191A1B1C1D1E1F70\r\n" +
             end_record},
        {"start_above_64k", 1, "/18000", 0x18000, ":020000040001F9\r\n:01800000007F\r\n" + end_record},
        {"empty_above_64k", 0, "/18000", 0x18000, end_record},
        {"last_byte_below_64k", 1, "/FFFF", 0xFFFF, ":01FFFF000001\r\n" + end_record},
        {"image_ends_at_64k", 16, "/FFF0", 0xFFF0, ":10FFF000000102030405060708090A0B0C0D0E0F89\r\n" + end_record},
        // Past 0xFFFFFFFF the address wraps to 0, whose upper bits need a
        // record of their own again.
        {"address_wraps_at_32_bits", 24, "/FFFFFFF8", 0xFFFFFFF8,
         ":02000004FFFFFC\r\n"
         ":08FFF8000001020304050607E5\r\n"
         ":020000040000FA\r\n"
         ":0800000008090A0B0C0D0E0F9C\r\n"
         ":08000800101112131415161754\r\n" +
             end_record},
        {"records_of_64k_from_0", 0x10000, "", 0, ""},
        {"one_byte_past_64k", 0x10001, "", 0, ""},
        {"records_past_64k_from_fff8", 0x10010, "/FFF8", 0xFFF8, ""},
        {"records_over_four_segments", 200000, "/FFFFFFF0", 0xFFFFFFF0, ""},
    };
}

void PrintTo(const size_case &c, std::ostream *os) { *os << c.name; }

class imgcast_sizes : public ::testing::TestWithParam<size_case> {};

TEST_P(imgcast_sizes, records_and_summary)
{
    const size_case &c = GetParam();
    std::string bytes = counting_bytes(c.size);
    // An empty string can mean "not given" because no run expects empty output: even an empty
    // input yields the end record.
    std::string records = c.records.empty() ? expected_records(bytes, c.start) : c.records;
    // The banner and the summary go to standard error in both runs below, so one expected text
    // serves for both.
    std::string err = banner + summary(static_cast<std::uint32_t>(c.size), c.start);

    temp_dir dir;
    dir.write("in.bin", bytes);
    std::vector<std::string> args = {"in.bin"};
    // An empty option must be left out, not passed on: the tool takes an empty argument as a file
    // name.
    if (!c.option.empty())
        args.push_back(c.option);
    {
        SCOPED_TRACE("standard output");
        expect_result(dir.run(exe, args), 0, records, err);
    }
    {
        SCOPED_TRACE("record file");
        // The output name goes in right after the input and before any option, because the first
        // file argument is read and the second is written.
        args.insert(args.begin() + 1, "out.hex");
        expect_result(dir.run(exe, args), 0, "", err);
        EXPECT_EQ(dir.read("out.hex"), records);
        EXPECT_EQ(dir.read("in.bin"), bytes);
    }
}

// The last argument turns the name field into the test's name, so names must be unique within a
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(conversions, imgcast_sizes, ::testing::ValuesIn(size_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// A pipe delivers the input in pieces that are no multiple of 16; the
// records must still hold 16 bytes each.
TEST(imgcast_tool, input_arriving_in_uneven_pieces)
{
    temp_dir dir;
    // This makes 1305 bytes: 100 pieces of 13 and a last one of 5. The expected records are 81
    // full ones and one of 9 bytes, so the tool has to join pieces before it formats them.
    std::string bytes = kit::testing::random_bytes(13 * 100 + 5, 3);
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < bytes.size(); at += 13)
        pieces.push_back(bytes.substr(at, 13));
    kit::testing::pipe_input pipe(dir, "pipe.bin", pieces, 1);
    tool_result r = dir.run(exe, {pipe.path()});
    // A pipe has no size to ask for, so the size in the summary has to come from the bytes
    // actually read.
    expect_result(r, 0, expected_records(bytes, 0),
                  banner + summary(static_cast<std::uint32_t>(bytes.size()), 0));
}

// On a terminal each record goes out as a call of its own; the upper bits'
// records and the cut at 0x10000 are the same as in a file.
TEST(imgcast_tool, records_on_a_terminal_as_in_a_file)
{
    // A Windows console's screen keeps no line ends to compare.
    KIT_ONLY_ON(kit::testing::on_host::posix);
    temp_dir dir;
    const std::string bytes = counting_bytes(48);
    dir.write("in.bin", bytes);
    kit::testing::run_options opts;
    // Stream 1, standard output, is the terminal here. Its text is therefore compared through
    // r.shown, while standard error is still captured as usual.
    opts.on_terminal = {1};
    opts.env = {"LC_ALL=C.UTF-8"};
    // At 0xFFF8 the 48 bytes become data records of 8, 8, 16 and 16, with the upper bits' record
    // after the first.
    tool_result r = dir.run(exe, {"in.bin", "/FFF8"}, opts);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.shown, expected_records(bytes, 0xFFF8));
    EXPECT_EQ(r.err, banner + summary(48, 0xFFF8));
}

TEST(imgcast_tool, records_of_4096_bytes_at_8000_run_to_8ff0)
{
    temp_dir dir;
    dir.write("in.bin", std::string(4096, '\0'));
    tool_result r = dir.run(exe, {"/8000", "in.bin"});
    ASSERT_EQ(r.status, 0);
    // 4096 bytes make 256 records of 45 characters each, counting both line end characters. This
    // check has to stop the test on failure, since the offsets used below are valid only for that
    // size.
    ASSERT_EQ(r.out.size(), 256 * 45 + end_record.size());
    EXPECT_EQ(r.out.substr(0, 9), ":10800000");
    // The last record is number 255 from zero, and 0x8000 + 255 * 16 is 0x8FF0.
    EXPECT_EQ(r.out.substr(255 * 45, 9), ":108FF000");
}

// ---- the start address option ----

struct option_case {
    const char *name;
    std::vector<std::string> args;  // "one.bin" is the one-byte input
    // The address that the arguments must lead to. It is checked twice, in the record itself and
    // in the summary.
    std::uint32_t start;
};

void PrintTo(const option_case &c, std::ostream *os) { *os << c.name; }

class imgcast_options : public ::testing::TestWithParam<option_case> {};

TEST_P(imgcast_options, sets_the_start_address)
{
    const option_case &c = GetParam();
    temp_dir dir;
    dir.write("one.bin", "\x5A");
    expect_result(dir.run(exe, c.args), 0, expected_records("\x5A", c.start),
                  banner + summary(1, c.start));
}

// The digits are hex with or without a prefix, and reading stops at the first character that is no
// digit, so "8000H" is 0x8000. In "/-20" the minus is a sign and gives 0x100000000 - 0x20 =
// 0xFFFFFFE0, while in "-20" it only marks the option. Nine digits keep their low 32 bits. Once
// one option is found, later ones are not examined, so "/zz" does no harm there.
INSTANTIATE_TEST_SUITE_P(
    options, imgcast_options,
    ::testing::Values(
        option_case{"none", {"one.bin"}, 0},
        option_case{"slash", {"/8000", "one.bin"}, 0x8000},
        option_case{"minus", {"-8000", "one.bin"}, 0x8000},
        option_case{"hex_prefix", {"/0x8000", "one.bin"}, 0x8000},
        option_case{"plus_sign", {"/+8000", "one.bin"}, 0x8000},
        option_case{"trailing_letter_ignored", {"/8000H", "one.bin"}, 0x8000},
        option_case{"after_the_input", {"one.bin", "/8000"}, 0x8000},
        option_case{"lower_case_digits", {"/0Xabcd", "one.bin"}, 0xABCD},
        option_case{"leading_blank", {"/ 10", "one.bin"}, 0x10},
        option_case{"minus_sign_negates", {"/-20", "one.bin"}, 0xFFFFFFE0},
        option_case{"minus_prefix_is_no_sign", {"-20", "one.bin"}, 0x20},
        option_case{"nine_digits_keep_the_last_eight", {"/123456789", "one.bin"}, 0x23456789},
        option_case{"range_end_wraps_at_32_bits", {"/FFFFFFFF", "one.bin"}, 0xFFFFFFFF},
        option_case{"second_option_never_read", {"/100", "/zz", "one.bin"}, 0x100},
        option_case{"second_option_never_used", {"/100", "one.bin", "-200"}, 0x100}),
    [](const auto &info) { return std::string(info.param.name); });

// The option anywhere among the file arguments; a third file argument
// changes nothing.  On this host "/" followed by a path is a file name.
struct placement_case {
    const char *name;
    std::vector<std::string> args;  // "@" stands for the directory's path
};

void PrintTo(const placement_case &c, std::ostream *os) { *os << c.name; }

class imgcast_placement : public ::testing::TestWithParam<placement_case> {};

TEST_P(imgcast_placement, writes_the_same_file)
{
    temp_dir dir;
    dir.write("one.bin", "\x5A");
    // A copy, because the parameter is constant and the "@" of each argument is replaced by a
    // directory known only at run time.
    std::vector<std::string> args = GetParam().args;
    for (std::string &a : args)
        if (a[0] == '@')
            a = dir.path().string() + a.substr(1);
    expect_result(dir.run(exe, args), 0, "", banner + summary(1, 0x8000));
    EXPECT_EQ(dir.read("out.hex"), expected_records("\x5A", 0x8000));
    // The full list of names also shows that the ignored third argument, extra.hex, was not
    // created.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"one.bin", "out.hex"}));
}

// The absolute paths start with "/" on a POSIX host and still have to be taken as files, with
// "/8000" between them as the option. The last case needs a backslash to work as a separator on
// each host.
INSTANTIATE_TEST_SUITE_P(
    placements, imgcast_placement,
    ::testing::Values(placement_case{"before", {"/8000", "one.bin", "out.hex"}},
                      placement_case{"between", {"one.bin", "/8000", "out.hex"}},
                      placement_case{"after", {"one.bin", "out.hex", "/8000"}},
                      placement_case{"third_file_ignored", {"one.bin", "out.hex", "extra.hex", "-8000"}},
                      placement_case{"absolute_paths", {"@/one.bin", "/8000", "@/out.hex"}},
                      placement_case{"backslash_separator", {"/8000", "@\\one.bin", "@\\out.hex"}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- refusals: status 1, nothing on standard output, no file touched ----

struct refusal_case {
    const char *name;
    std::vector<std::string> args;
    std::string message;
    // Left out in the table except where a case needs something that is set up on one kind of host
    // only, such as the symbolic link.
    on_host host = on_host::every;
};

// As a single path component this is longer than common file systems allow, so opening it fails,
// and the message must still show the name in full.
const std::string long_name(1000, 'n');

void PrintTo(const refusal_case &c, std::ostream *os) { *os << c.name; }

class imgcast_refusals : public ::testing::TestWithParam<refusal_case> {};

TEST_P(imgcast_refusals, end_with_the_message)
{
    const refusal_case &c = GetParam();
    KIT_ONLY_ON(c.host);
    temp_dir dir;
    dir.write("one.bin", "\x5A");
    dir.write("ro.hex", "keep\n");
    std::filesystem::create_directory(dir.path() / "sub");
    // A hard link is the same file under an unrelated name, so comparing paths cannot reveal that
    // output and input are one; the tool has to compare the files themselves.
    std::filesystem::create_hard_link(dir.path() / "one.bin", dir.path() / "link.bin");
    if (kit::testing::applies_here(on_host::posix))
        std::filesystem::create_symlink("one.bin", dir.path() / "sym.bin");
    // If the file stayed writable, the case that names it as output would not be refused, so the
    // test stops here when the set-up fails.
    ASSERT_TRUE(kit::testing::make_read_only(dir / "ro.hex"));
    // Taken after the whole set-up, so that a difference later on can only come from the tool.
    std::vector<std::string> before = dir.names();

    expect_result(dir.run(exe, c.args), 1, "", banner + c.message);
    EXPECT_EQ(dir.names(), before);
    // Several cases name this file as output by another path or link; opening it for writing too
    // early would have emptied it.
    EXPECT_EQ(dir.read("one.bin"), "\x5A");
    EXPECT_EQ(dir.read("ro.hex"), "keep\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "sub"));
}

INSTANTIATE_TEST_SUITE_P(
    refusals, imgcast_refusals,
    ::testing::Values(
        refusal_case{"letter_instead_of_digit", {"/G000", "one.bin"}, bad_address},
        refusal_case{"lone_slash", {"one.bin", "/"}, bad_address},
        refusal_case{"lone_minus", {"-", "one.bin"}, bad_address},
        refusal_case{"first_option_bad", {"/zz", "/100", "one.bin"}, bad_address},
        refusal_case{"bad_address_before_missing_input", {"/zz", "missing.bin"}, bad_address},
        refusal_case{"only_an_option", {"/8000"}, no_input},
        refusal_case{"only_options", {"-8000", "/G"}, no_input},
        refusal_case{"missing_input", {"missing.bin", "out.hex"}, cannot_open("missing.bin")},
        refusal_case{"input_is_a_directory", {"sub"}, cannot_open("sub")},
        refusal_case{"absolute_path_is_no_option", {"/no/such.bin"}, cannot_open("/no/such.bin")},
        refusal_case{"empty_input_name", {""}, cannot_open("")},
        // Nothing expands a wildcard on the way, not even a C runtime.
        refusal_case{"wildcard_is_a_name", {"*.bin"}, cannot_open("*.bin")},
        refusal_case{"input_name_of_any_length", {long_name}, cannot_open(long_name)},
        refusal_case{"output_in_missing_directory", {"one.bin", "nodir/out.hex"},
                     cannot_open("nodir/out.hex")},
        refusal_case{"output_is_a_directory", {"one.bin", "sub"}, cannot_open("sub")},
        refusal_case{"output_read_only", {"one.bin", "ro.hex"}, cannot_open("ro.hex")},
        refusal_case{"output_name_of_any_length", {"one.bin", long_name}, cannot_open(long_name)},
        refusal_case{"output_is_the_input", {"one.bin", "one.bin"}, cannot_open("one.bin")},
        refusal_case{"output_is_the_input_spelled_otherwise", {"one.bin", "./one.bin"},
                     cannot_open("./one.bin")},
        refusal_case{"output_is_a_link_to_the_input", {"/10", "one.bin", "link.bin"},
                     cannot_open("link.bin")},
        refusal_case{"output_is_a_symbolic_link_to_the_input", {"one.bin", "sym.bin"}, cannot_open("sym.bin"),
                     on_host::posix},
        // Windows drops a trailing dot or space and ignores case: one file.
        refusal_case{"output_is_the_input_with_a_trailing_dot", {"one.bin", "ONE.BIN."}, cannot_open("ONE.BIN."),
                     on_host::windows},
        refusal_case{"output_is_the_input_with_a_trailing_space", {"one.bin", "one.bin "}, cannot_open("one.bin "),
                     on_host::windows}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- faults of the data streams ----

struct fault_case {
    const char *name;
    std::vector<std::string> args;
    std::string stdout_file;  // empty: a pipe
    std::string err;
};

void PrintTo(const fault_case &c, std::ostream *os) { *os << c.name; }

class imgcast_faults : public ::testing::TestWithParam<fault_case> {};

TEST_P(imgcast_faults, end_with_status_1_and_no_summary)
{
    const fault_case &c = GetParam();
    temp_dir dir;
    dir.write("one.bin", "\x5A");
    tool_result r = dir.run(exe, c.args, kit::testing::stdout_to(c.stdout_file));
    // Nothing may reach standard output, not even an end record, which would make a broken run
    // look complete. The missing summary tells the user the same.
    expect_result(r, 1, "", banner + c.err);
}

INSTANTIATE_TEST_SUITE_P(
    faults, imgcast_faults,
    ::testing::Values(
        fault_case{"full_standard_output", {"one.bin"}, kit::testing::full_device(), write_error},
        fault_case{"full_output_file", {"one.bin", kit::testing::full_device()}, "", write_error},
        fault_case{"failing_input", {kit::testing::failing_input_device()}, "", read_error}),
    [](const auto &info) { return std::string(info.param.name); });

// A full device met while the records are still coming: the run stops at
// the first failed write, before the summary.
TEST(imgcast_tool, full_output_in_the_middle_of_a_large_input)
{
    temp_dir dir;
    // One MiB becomes 65536 data records of 45 characters, close to 3 million in all, so the
    // output is far larger than the single record of the small case.
    dir.write("big.bin", std::string(1 << 20, '\x11'));
    // The same full device is met in two ways, as standard output and as the named output file;
    // both must end with the same message and status.
    for (const auto &[args, stdout_file] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"big.bin"}, kit::testing::full_device()}, {{"big.bin", kit::testing::full_device()}, ""}}) {
        SCOPED_TRACE(stdout_file);
        tool_result r = dir.run(exe, args, kit::testing::stdout_to(stdout_file));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, banner + write_error);
    }
}

// The output file exists before the run and is named correctly, but the input fails on reading.
// The old content must still be there afterwards, so the tool may not empty or replace the file
// before it has read its input successfully.
TEST(imgcast_tool, failing_input_leaves_the_output_as_it_was)
{
    temp_dir dir;
    kit::testing::write_old_outputs(dir, {"out.hex"});
    expect_result(dir.run(exe, {kit::testing::failing_input_device(), "out.hex"}), 1, "", banner + read_error);
    kit::testing::expect_old_outputs(dir, {"out.hex"});
}

TEST(imgcast_tool, names_of_any_length_are_used_whole)
{
    temp_dir dir;
    std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e');
    std::filesystem::create_directories(dir.path() / deep);
    // Each component stays near 200 characters, which file systems accept, while the relative path
    // comes to 606. A name cut to a fixed length would miss the file or write elsewhere.
    std::string in = deep + "/" + std::string(200, 'i') + ".bin";
    std::string out = deep + "/" + std::string(200, 'o') + ".hex";
    dir.write(in, counting_bytes(20));
    expect_result(dir.run(exe, {in, out}), 0, "", banner + summary(20, 0));
    EXPECT_EQ(dir.read(out), expected_records(counting_bytes(20), 0));
}

}  // namespace

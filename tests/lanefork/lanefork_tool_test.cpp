// lanefork as a user runs it: exact bytes on standard error, in both lane
// files, and the exit status.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_text.hpp"
#include "help_texts.hpp"
#include "host_only.hpp"
#include "lane_expect.hpp"
#include "record_lines.hpp"
#include "old_outputs.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::cannot_open;
using kit::testing::console;
using kit::testing::on_host;
using kit::testing::read_error;
using kit::testing::size_text;
using kit::testing::temp_dir;
using kit::testing::tool_result;
using kit::testing::write_error;
using lane_testing::expect_files;
using lane_testing::run_case;

const std::string exe = LANEFORK_PATH;
// Banner, help and summary all pass through console(), so the pieces joined into one expected text
// share one form.
const std::string banner = console(kit::testing::lanefork_banner);
const std::string help = console(kit::testing::lanefork_help);

// Takes the sizes already formatted, so that a caller can pass either literals or size_text's
// result. Each line begins with \r, which returns to the start of the line where the progress
// count may stand.
std::string summary_of(const std::string &even_text, const std::string &odd_text)
{
    return console("\r偶数ﾌｧｲﾙｻｲｽﾞ : " + even_text + "\n\r奇数ﾌｧｲﾙｻｲｽﾞ : " + odd_text + "\n");
}

// Everything a completed split of size bytes writes to standard error.
std::string split_err(std::size_t size)
{
    // Rounding up gives the even lane the last byte of an input of odd length: 5 bytes make (5 +
    // 1) / 2 = 3 even and 5 / 2 = 2 odd ones. Size 0 gives 0 for both.
    std::size_t even = (size + 1) / 2;
    return banner + summary_of(size_text(static_cast<std::uint32_t>(even)),
                      size_text(static_cast<std::uint32_t>(size / 2)));
}

// Keeps the even half of what split_model computes, and odd_lane keeps the other. Expected lanes
// thus come from the model and not from a run of the tool.
std::string even_lane(const std::string &in)
{
    std::string e, o;
    lane_testing::split_model(in, e, o);
    return e;
}

std::string odd_lane(const std::string &in)
{
    std::string e, o;
    lane_testing::split_model(in, e, o);
    return o;
}

// Asking for help this way counts as success, with status 0, yet the text goes to standard error
// and standard output stays empty. The directory must stay empty too.
TEST(lanefork_tool, no_argument_writes_banner_and_help_to_standard_error)
{
    temp_dir dir;
    tool_result r = dir.run(exe, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, banner + help);
    EXPECT_TRUE(dir.names().empty());
}

// args must hold at least the input's name, because the test expects args[0], spelled exactly as
// given, in the error message.
struct unopened_case {
    const char *name;
    std::vector<std::string> args;
};

void PrintTo(const unopened_case &c, std::ostream *os) { *os << c.name; }

class lanefork_unopened_input : public ::testing::TestWithParam<unopened_case> {};

TEST_P(lanefork_unopened_input, is_named_as_typed_and_nothing_is_created)
{
    const unopened_case &c = GetParam();
    temp_dir dir;
    // DIR is there for each row: one names it as the input itself, another looks for a missing
    // file inside it. It also shows stray lanes, which could land beside it or within it.
    std::filesystem::create_directory(dir.path() / "DIR");
    tool_result r = dir.run(exe, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, banner + cannot_open(c.args[0]));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"DIR"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "DIR"));
}

INSTANTIATE_TEST_SUITE_P(
    inputs, lanefork_unopened_input,
    ::testing::Values(unopened_case{"missing_without_extension", {"NOPE"}},
                      unopened_case{"missing_with_lane_names", {"NOPE.BIN", "E.DAT", "O.DAT"}},
                      unopened_case{"directory", {"DIR"}},
                      unopened_case{"missing_behind_backslash", {"DIR\\NOPE.BIN"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The texts are written out by hand, so this suite checks the number format without relying on
// size_text, as split_err does. The hexadecimal part has at least four digits and grows when
// needed: 255 is 0x00FF, 65536 is 0x10000.
struct size_case {
    std::size_t size;
    const char *even_text;
    const char *odd_text;
};

void PrintTo(const size_case &c, std::ostream *os) { *os << c.size; }

class lanefork_sizes : public ::testing::TestWithParam<size_case> {};

TEST_P(lanefork_sizes, give_exact_lanes_and_summary)
{
    const size_case &c = GetParam();
    temp_dir dir;
    std::string input = kit::testing::random_bytes(c.size, static_cast<unsigned>(c.size));
    dir.write("ROM.BIN", input);
    // With the input as the only argument, both lane names are derived from it by replacing the
    // extension: ROM.BIN gives ROM.EVN and ROM.ODD.
    tool_result r = dir.run(exe, {"ROM.BIN"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, banner + summary_of(c.even_text, c.odd_text));
    EXPECT_EQ(dir.read("ROM.EVN"), even_lane(input));
    EXPECT_EQ(dir.read("ROM.ODD"), odd_lane(input));
}

// The sizes step across points where the two lanes stop or start being equal: 511 gives 256 and
// 255, 512 gives 256 twice, 513 gives 257 and 256. The last two rows take the lane sizes past
// 0xFFFF, where a 16-bit count would wrap to 0.
INSTANTIATE_TEST_SUITE_P(
    inputs, lanefork_sizes,
    ::testing::Values(size_case{0, "0 (0x0000)", "0 (0x0000)"},
                      size_case{1, "1 (0x0001)", "0 (0x0000)"},
                      size_case{5, "3 (0x0003)", "2 (0x0002)"},
                      size_case{511, "256 (0x0100)", "255 (0x00FF)"},
                      size_case{512, "256 (0x0100)", "256 (0x0100)"},
                      size_case{513, "257 (0x0101)", "256 (0x0100)"},
                      size_case{1000, "500 (0x01F4)", "500 (0x01F4)"},
                      size_case{1022, "511 (0x01FF)", "511 (0x01FF)"},
                      size_case{1023, "512 (0x0200)", "511 (0x01FF)"},
                      size_case{131072, "65536 (0x10000)", "65536 (0x10000)"},
                      size_case{131073, "65537 (0x10001)", "65536 (0x10000)"}),
    [](const auto &info) { return "bytes_" + std::to_string(info.param.size); });

// The lanes are literals here, without split_model, so a mistake shared by the model and the tool
// would still show.
TEST(lanefork_tool, five_bytes_split_into_bytes_0_2_4_and_1_3)
{
    temp_dir dir;
    dir.write("ROM.BIN", "ABCDE");
    tool_result r = dir.run(exe, {"ROM.BIN"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, banner + summary_of("3 (0x0003)", "2 (0x0002)"));
    EXPECT_EQ(dir.read("ROM.EVN"), "ACE");
    EXPECT_EQ(dir.read("ROM.ODD"), "BD");
}

// The input is a std::string because it may contain NUL; its length, not a terminator, says where
// it ends.
struct data_case {
    std::string name;
    std::string input;
};

void PrintTo(const data_case &c, std::ostream *os) { *os << c.name; }

// NUL, LF, CR, Ctrl-Z and FF: the bytes a text stream would change.
const std::string tricky("\x00\x0A\x0D\x1A\xFF", 5);

std::vector<data_case> data_cases()
{
    std::vector<data_case> rows = {{"tricky_bytes", tricky}, {"ctrl_z_alone", "\x1A"}, {"three_ff", "\xFF\xFF\xFF"}};
    // Each of the five tricky bytes gets two rows, which put it at the very end of a lane, where
    // treating it as an end mark or padding would lose it.
    for (char b : tricky) {
        // Where char is signed, \xFF is -1; the cast makes it 255 before it is turned into the two
        // digits of the row's name. Those names become test names, so they must differ from each
        // other.
        const std::string hex = kit::testing::hex_text(static_cast<unsigned char>(b), 2);
        // 1 + 5 + 1 = 7 bytes: b sits at offset 6, which is even, so it ends the even lane, while
        // the odd lane ends with the byte at offset 5.
        rows.push_back({"even_lane_ends_with_" + hex, "A" + tricky + b});
        // 5 + 2 + 2 = 9 bytes: the two copies of b sit at offsets 7 and 8, so one ends the odd
        // lane and the other the even lane.
        rows.push_back({"both_lanes_end_with_" + hex, tricky + "\x0D\x0A" + b + b});
    }
    return rows;
}

class lanefork_data : public ::testing::TestWithParam<data_case> {};

TEST_P(lanefork_data, control_bytes_and_ff_are_data_anywhere_and_last)
{
    const std::string &input = GetParam().input;
    temp_dir dir;
    dir.write("ROM.BIN", input);
    tool_result r = dir.run(exe, {"ROM.BIN"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, split_err(input.size()));
    EXPECT_EQ(dir.read("ROM.EVN"), even_lane(input));
    EXPECT_EQ(dir.read("ROM.ODD"), odd_lane(input));
}

INSTANTIATE_TEST_SUITE_P(bytes, lanefork_data, ::testing::ValuesIn(data_cases()),
                         [](const auto &info) { return info.param.name; });

// args holds what the user types, perhaps with backslashes; input_path, even and odd are the same
// places as this host spells them, with "/". names lists the top level of the directory only, and
// its order matters because whole vectors are compared.
struct name_case {
    const char *name;
    std::vector<std::string> args;
    std::string input_path;  // where the input lies on this host
    std::string even;
    std::string odd;
    std::vector<std::string> names;  // the directory afterwards
};

void PrintTo(const name_case &c, std::ostream *os) { *os << c.name; }

std::vector<name_case> name_cases()
{
    // With an extension such as .BIN the name has 204 characters, which stays within the 255 that
    // common file systems allow for one name.
    const std::string long_base(200, 'L');
    return {
        // The lanes land beside the input: a "." in a directory part is not
        // the extension's.
        {"beside_input_behind_backslash", {"OLD.DIR\\ROM.BIN"}, "OLD.DIR/ROM.BIN", "OLD.DIR/ROM.EVN",
         "OLD.DIR/ROM.ODD", {"OLD.DIR"}},
        {"beside_input_behind_slash", {"OLD.DIR/ROM.BIN"}, "OLD.DIR/ROM.BIN", "OLD.DIR/ROM.EVN",
         "OLD.DIR/ROM.ODD", {"OLD.DIR"}},
        {"beside_input_behind_dot_slash", {"./ROM.BIN"}, "ROM.BIN", "ROM.EVN", "ROM.ODD",
         {"ROM.BIN", "ROM.EVN", "ROM.ODD"}},
        // No options: a leading "-" is part of a name.
        {"leading_minus_is_a_name", {"-ROM.BIN"}, "-ROM.BIN", "-ROM.EVN", "-ROM.ODD",
         {"-ROM.BIN", "-ROM.EVN", "-ROM.ODD"}},
        // The odd name still comes from the input's.
        {"even_named", {"ROM.BIN", "LOW.DAT"}, "ROM.BIN", "LOW.DAT", "ROM.ODD", {"LOW.DAT", "ROM.BIN", "ROM.ODD"}},
        {"both_named", {"ROM.BIN", "E.DAT", "O.DAT"}, "ROM.BIN", "E.DAT", "O.DAT", {"E.DAT", "O.DAT", "ROM.BIN"}},
        {"later_arguments_ignored", {"ROM.BIN", "E.DAT", "O.DAT", "X.DAT", "Y.DAT"}, "ROM.BIN", "E.DAT", "O.DAT",
         {"E.DAT", "O.DAT", "ROM.BIN"}},
        {"both_named_behind_backslash", {"ROM.BIN", "OLD.DIR\\E.DAT", "OLD.DIR\\O.DAT"}, "ROM.BIN",
         "OLD.DIR/E.DAT", "OLD.DIR/O.DAT", {"OLD.DIR", "ROM.BIN"}},
        // Names of any length are used whole.
        {"long_input_name", {long_base + ".BIN"}, long_base + ".BIN", long_base + ".EVN", long_base + ".ODD",
         {long_base + ".BIN", long_base + ".EVN", long_base + ".ODD"}},
        {"long_even_name", {"ROM.BIN", long_base + ".E"}, "ROM.BIN", long_base + ".E", "ROM.ODD",
         {long_base + ".E", "ROM.BIN", "ROM.ODD"}},
    };
}

class lanefork_names : public ::testing::TestWithParam<name_case> {};

TEST_P(lanefork_names, lane_names_follow_the_arguments)
{
    const name_case &c = GetParam();
    temp_dir dir;
    std::filesystem::create_directory(dir.path() / "OLD.DIR");
    // OLD.DIR is kept only for rows that use it, since names would otherwise have to list it
    // everywhere. The odd name is not looked at: in these rows it lies in OLD.DIR only when the
    // even one does, and a new row must keep to that.
    if ((c.input_path + c.even).find('/') == std::string::npos)
        std::filesystem::remove(dir.path() / "OLD.DIR");
    // HELLO splits into H, L, O at offsets 0, 2, 4 and E, L at 1, 3, so the expected summary is
    // that of 5 bytes in each row.
    dir.write(c.input_path, "HELLO");
    tool_result r = dir.run(exe, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, split_err(5));
    EXPECT_EQ(dir.read(c.even), "HLO");
    EXPECT_EQ(dir.read(c.odd), "EL");
    EXPECT_EQ(dir.names(), c.names);
}

INSTANTIATE_TEST_SUITE_P(arguments, lanefork_names, ::testing::ValuesIn(name_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Outputs the host refuses, or that would cut an input or the other lane:
// the message names the refused output, and no input loses a byte.
struct refusal_case {
    const char *name;
    // Fills the directory before the run. It may also make links, directories and read-only files,
    // which a plain list of names and bytes could not express.
    std::function<void(const temp_dir &)> setup;
    std::vector<std::string> args;
    // The name expected in the message, spelled as it was typed or as the tool derived it:
    // SUB\\X.DAT keeps its backslash even though the file meant is SUB/X.DAT.
    std::string refused;
    // What must be found after the run, by path. A link is listed with the bytes of the file it
    // leads to, and a directory with empty contents, as SUB is.
    std::map<std::string, std::string> files;
    // Rows that depend on symbolic links or on how Windows compares names set this; the others run
    // on each host.
    on_host host = on_host::every;
};

void PrintTo(const refusal_case &c, std::ostream *os) { *os << c.name; }

// It stands at namespace scope so that the setup lambdas, which capture nothing, can write the
// same bytes that the rows expect back.
const std::string refused_input = "INPUT";

// Builds a setup that writes plain files. The list is captured by copy because the lambda runs
// long after this function has returned, when a reference to the parameter would dangle.
std::function<void(const temp_dir &)> with(std::vector<std::pair<std::string, std::string>> files)
{
    return [files](const temp_dir &dir) {
        for (const auto &[name, bytes] : files)
            dir.write(name, bytes);
    };
}

// ASSERT_TRUE can only be used in a function returning void, and it leaves this function alone:
// after a failure the test counts as failed, but the calling setup goes on.
void read_only(const temp_dir &dir, const std::string &name)
{
    ASSERT_TRUE(kit::testing::make_read_only(dir / name));
}

std::vector<refusal_case> refusal_cases()
{
    const std::string &in = refused_input;
    return {
        {"input_derives_its_even_name", with({{"ROM.EVN", in}}), {"ROM.EVN"}, "ROM.EVN", {{"ROM.EVN", in}}},
        // A lane opened before the other is refused keeps its old bytes.
        {"input_derives_its_odd_name", with({{"ROM.ODD", in}, {"ROM.EVN", "KEEP"}}), {"ROM.ODD"}, "ROM.ODD",
         {{"ROM.EVN", "KEEP"}, {"ROM.ODD", in}}},
        {"even_named_as_input", with({{"ROM.BIN", in}}), {"ROM.BIN", "ROM.BIN"}, "ROM.BIN", {{"ROM.BIN", in}}},
        {"even_names_input_by_another_path", with({{"ROM.BIN", in}}), {"ROM.BIN", "./ROM.BIN"}, "./ROM.BIN",
         {{"ROM.BIN", in}}},
        {"odd_named_as_input", with({{"ROM.BIN", in}, {"E.DAT", "precious"}}), {"ROM.BIN", "E.DAT", "ROM.BIN"},
         "ROM.BIN", {{"E.DAT", "precious"}, {"ROM.BIN", in}}},
        {"odd_named_as_input_even_new", with({{"ROM.BIN", in}}), {"ROM.BIN", "E.DAT", "ROM.BIN"}, "ROM.BIN",
         {{"ROM.BIN", in}}},
        {"odd_names_input_by_another_path", with({{"ROM.BIN", in}, {"E.DAT", "precious"}}),
         {"ROM.BIN", "E.DAT", "./ROM.BIN"}, "./ROM.BIN", {{"E.DAT", "precious"}, {"ROM.BIN", in}}},
        {"even_is_a_link_to_input",
         [](const temp_dir &dir) {
             dir.write("ROM.BIN", refused_input);
             // A hard link is a second name for the same file, and neither path leads to the
             // other. Comparing or resolving names cannot reveal the clash; only the identity of
             // the files can.
             std::filesystem::create_hard_link(dir.path() / "ROM.BIN", dir.path() / "LINK.BIN");
         },
         {"ROM.BIN", "LINK.BIN"}, "LINK.BIN", {{"LINK.BIN", in}, {"ROM.BIN", in}}},
        {"odd_is_a_link_to_input",
         [](const temp_dir &dir) {
             dir.write("ROM.BIN", refused_input);
             // E.DAT is a perfectly acceptable even lane. Its bytes must survive because the
             // refusal of the odd lane has to come before anything is cut.
             dir.write("E.DAT", "precious");
             std::filesystem::create_hard_link(dir.path() / "ROM.BIN", dir.path() / "LINK.BIN");
         },
         {"ROM.BIN", "E.DAT", "LINK.BIN"}, "LINK.BIN", {{"E.DAT", "precious"}, {"LINK.BIN", in}, {"ROM.BIN", in}}},
        {"even_is_a_symbolic_link_to_input",
         [](const temp_dir &dir) {
             dir.write("ROM.BIN", refused_input);
             // The target is relative, and a symbolic link resolves it from its own directory, so
             // the link finds ROM.BIN wherever the temporary directory lies.
             std::filesystem::create_symlink("ROM.BIN", dir.path() / "SYM.BIN");
         },
         {"ROM.BIN", "SYM.BIN"}, "SYM.BIN", {{"ROM.BIN", in}, {"SYM.BIN", in}}, on_host::posix},
        {"odd_is_a_symbolic_link_to_input",
         [](const temp_dir &dir) {
             dir.write("ROM.BIN", refused_input);
             dir.write("E.DAT", "precious");
             std::filesystem::create_symlink("ROM.BIN", dir.path() / "SYM.BIN");
         },
         {"ROM.BIN", "E.DAT", "SYM.BIN"}, "SYM.BIN", {{"E.DAT", "precious"}, {"ROM.BIN", in}, {"SYM.BIN", in}},
         on_host::posix},
        // odd == even is refused before either lane is opened, so neither
        // is created and an existing one keeps its bytes.
        {"odd_named_as_even", with({{"ROM.BIN", in}}), {"ROM.BIN", "X.DAT", "X.DAT"}, "X.DAT", {{"ROM.BIN", in}}},
        {"odd_named_as_existing_even", with({{"ROM.BIN", in}, {"keep.evn", "KEEP"}}),
         {"ROM.BIN", "keep.evn", "keep.evn"}, "keep.evn", {{"ROM.BIN", in}, {"keep.evn", "KEEP"}}},
        {"odd_names_even_through_backslash",
         [](const temp_dir &dir) {
             dir.write("ROM.BIN", refused_input);
             // SUB must exist, or the lanes could be refused just for a missing directory. X.DAT
             // does not exist, so there are no two files to compare and the clash must be found
             // from the names.
             std::filesystem::create_directory(dir.path() / "SUB");
         },
         {"ROM.BIN", "SUB/X.DAT", "SUB\\X.DAT"}, "SUB\\X.DAT", {{"ROM.BIN", in}, {"SUB", ""}}},
        {"odd_names_even_through_another_path",
         [](const temp_dir &dir) {
             dir.write("ROM.BIN", refused_input);
             // Taken step by step, SUB/../SUB/./X.DAT goes into SUB, out, in again and stays
             // there, which makes it SUB/X.DAT, the even lane.
             std::filesystem::create_directory(dir.path() / "SUB");
         },
         {"ROM.BIN", "SUB/X.DAT", "SUB/../SUB/./X.DAT"}, "SUB/../SUB/./X.DAT", {{"ROM.BIN", in}, {"SUB", ""}}},
        {"odd_names_existing_even_through_a_link",
         [](const temp_dir &dir) {
             dir.write("ROM.BIN", refused_input);
             dir.write("E.DAT", "KEEP");
             // The even lane exists here, so both names lead to one real file. O.DAT is expected
             // to read KEEP because reading it follows the link to E.DAT.
             std::filesystem::create_symlink("E.DAT", dir.path() / "O.DAT");
         },
         {"ROM.BIN", "E.DAT", "O.DAT"}, "O.DAT", {{"ROM.BIN", in}, {"E.DAT", "KEEP"}, {"O.DAT", "KEEP"}},
         on_host::posix},
        // Windows finds a name whatever its case: e.dat is E.DAT there.
        {"odd_names_existing_even_in_other_case", with({{"ROM.BIN", in}, {"E.DAT", "KEEP"}}),
         {"ROM.BIN", "E.DAT", "e.dat"}, "e.dat", {{"ROM.BIN", in}, {"E.DAT", "KEEP"}}, on_host::windows},
        {"odd_names_even_in_other_case", with({{"ROM.BIN", in}}), {"ROM.BIN", "X.DAT", "x.dat"}, "x.dat",
         {{"ROM.BIN", in}}, on_host::windows},
        // Windows drops a trailing dot or space: E. and "E " are E, whether
        // it exists yet or not.
        {"odd_names_even_with_a_trailing_dot", with({{"ROM.BIN", in}}), {"ROM.BIN", "E", "E."}, "E.",
         {{"ROM.BIN", in}}, on_host::windows},
        {"odd_names_even_with_a_trailing_space", with({{"ROM.BIN", in}}), {"ROM.BIN", "E", "E "}, "E ",
         {{"ROM.BIN", in}}, on_host::windows},
        {"odd_names_existing_even_with_a_trailing_dot", with({{"ROM.BIN", in}, {"E", "KEEP"}}),
         {"ROM.BIN", "E", "E."}, "E.", {{"ROM.BIN", in}, {"E", "KEEP"}}, on_host::windows},
        {"third_lane_names_the_first_with_dot_and_space", with({{"ROM.BIN", in}}),
         {"ROM.BIN", "--lanes=3", "A", "B", "a. "}, "a. ", {{"ROM.BIN", in}}, on_host::windows},
        {"derived_even_name_without_base", with({{".BIN", in}}), {".BIN"}, ".EVN", {{".BIN", in}}},
        {"derived_odd_name_without_base", with({{".BIN", in}}), {".BIN", "LOW.DAT"}, ".ODD", {{".BIN", in}}},
        {"read_only_odd_file",
         [](const temp_dir &dir) {
             dir.write("ROM.BIN", refused_input);
             // ROM.EVN can be written, so only the odd lane gives cause for refusal; KEEP shows
             // that the even lane was not emptied first.
             dir.write("ROM.EVN", "KEEP");
             dir.write("ROM.ODD", "OLD");
             // The file is protected last, as it could not be filled afterwards.
             read_only(dir, "ROM.ODD");
         },
         {"ROM.BIN"}, "ROM.ODD", {{"ROM.BIN", in}, {"ROM.EVN", "KEEP"}, {"ROM.ODD", "OLD"}}},
        {"read_only_even_file",
         [](const temp_dir &dir) {
             dir.write("ROM.BIN", refused_input);
             dir.write("ROM.EVN", "OLD");
             read_only(dir, "ROM.EVN");
         },
         {"ROM.BIN"}, "ROM.EVN", {{"ROM.BIN", in}, {"ROM.EVN", "OLD"}}},
        {"even_is_a_directory",
         [](const temp_dir &dir) {
             dir.write("ROM.BIN", refused_input);
             // A directory bears the derived even name. It cannot be opened as an output file, and
             // it must still be there afterwards.
             std::filesystem::create_directory(dir.path() / "ROM.EVN");
         },
         {"ROM.BIN"}, "ROM.EVN", {{"ROM.BIN", in}, {"ROM.EVN", ""}}},
    };
}

class lanefork_refusals : public ::testing::TestWithParam<refusal_case> {};

TEST_P(lanefork_refusals, refused_lanes_leave_every_input_whole)
{
    const refusal_case &c = GetParam();
    // Stands before the setup, so that a row meant for another kind of host does not try to make
    // its links or names here.
    KIT_ONLY_ON(c.host);
    temp_dir dir;
    c.setup(dir);
    tool_result r = dir.run(exe, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The whole of standard error is compared, so the banner and this one message must be all
    // there is: no summary and no second complaint about the other lane.
    EXPECT_EQ(r.err, banner + cannot_open(c.refused));
    expect_files(dir, c.files);
}

INSTANTIATE_TEST_SUITE_P(outputs, lanefork_refusals, ::testing::ValuesIn(refusal_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// The rows expect these bytes back, and the null device row expects split_err(1000), so the length
// here and that number must change together.
const std::string fault_input = kit::testing::random_bytes(1000, 3);

// Each row gives its arguments, the exit status, the complete text on standard error and the files
// expected afterwards. IN.BIN appears even where the input is a device, because the test writes it
// for each row.
std::vector<run_case> run_cases()
{
    const std::string &input = fault_input;
    return {
        // A lane that fails takes the other with it: no file is made.
        {"even_on_full_device", {"IN.BIN", kit::testing::full_device()}, 1, banner + write_error,
         {{"IN.BIN", input}}},
        {"odd_on_full_device", {"IN.BIN", "E.DAT", kit::testing::full_device()}, 1, banner + write_error,
         {{"IN.BIN", input}}},
        // Readable to open, failing to read.
        {"input_that_fails_to_read", {kit::testing::failing_input_device(), "E.DAT", "O.DAT"}, 1, banner + read_error,
         {{"IN.BIN", input}}},
        // Devices are never the same file as each other.
        {"both_lanes_on_null_device", {"IN.BIN", kit::testing::null_device(), kit::testing::null_device()}, 0, split_err(1000),
         {{"IN.BIN", input}}},
    };
}

class lanefork_faults : public ::testing::TestWithParam<run_case> {};

// The row's own status and text decide what is expected: the null device row runs through here
// with status 0 and a full summary of 500 and 500 bytes.
TEST_P(lanefork_faults, failing_writes_and_reads_end_with_status_1_and_no_summary)
{
    const run_case &c = GetParam();
    temp_dir dir;
    dir.write("IN.BIN", fault_input);
    lane_testing::expect_run(dir, exe, c);
}

INSTANTIATE_TEST_SUITE_P(streams, lanefork_faults, ::testing::ValuesIn(run_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(lanefork_tool, write_failing_in_mid_split_stops_before_the_summary)
{
    temp_dir dir;
    // 600000 bytes make 300000 for each lane, against 500 in the rows above, so that there is much
    // left to split when the device refuses a write.
    const std::string input = kit::testing::random_bytes(600000, 5);
    dir.write("IN.BIN", input);
    // Only the even lane is named on the command line, so the odd one gets the derived name
    // IN.ODD. The old file must be in place before the run for its survival to mean anything.
    kit::testing::write_old_outputs(dir, {"IN.ODD"});
    tool_result r = dir.run(exe, {"IN.BIN", kit::testing::full_device()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, banner + write_error);
    // The odd lane of an earlier run is not replaced by a part of one.
    kit::testing::expect_old_outputs(dir, {"IN.ODD"});
}

}  // namespace

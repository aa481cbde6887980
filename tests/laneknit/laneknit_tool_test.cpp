// laneknit as a user runs it: exact bytes on standard error and in the
// output file, and the exit status.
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
using lane_testing::join_model;
using lane_testing::expect_files;
using lane_testing::run_case;

// Runs the laneknit program in a fresh temporary directory and compares its exit status, its exact
// standard error and the files left behind with what a row of a table expects. The parameterised
// suites share one path: a table supplies the arguments or lane contents, the test body writes the
// input files, runs exe and checks the result. Expected standard error is put together from banner
// plus a help text, an error message or a summary, while expected output comes from join_model or
// from literals in the row. Tables whose rows are built in a loop or need shared strings come from
// functions, the others stand in the instantiations.
const std::string exe = LANEKNIT_PATH;
const std::string banner = console(kit::testing::laneknit_banner);
const std::string help = console(kit::testing::laneknit_help);

std::string summary_of(const std::string &count_text)
{
    // The leading carriage return is part of the expected bytes: on a terminal it takes the cursor
    // back to the line's start, so the summary is written over whatever stood there. A finished
    // run must show the summary straight after the banner, with no counter text between them.
    return console("\r出力ﾌｧｲﾙｻｲｽﾞ : " + count_text + "\n");
}

// Everything a completed merge of lanes of these sizes writes to standard
// error; the pairs' count has no leading zeros in its hexadecimal.
std::string join_err(std::size_t even_size, std::size_t odd_size)
{
    // The summary counts pairs, not bytes written. Lanes of 600 and 500 bytes give 500 (0x1F4),
    // although the output is 1001 bytes long: 500 pairs and one more byte of the longer lane.
    std::size_t pairs = std::min(even_size, odd_size);
    return banner + summary_of(size_text(static_cast<std::uint32_t>(pairs), 1));
}

struct help_case {
    const char *name;
    std::vector<std::string> args;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages; without it the struct would be shown as a dump of its raw bytes. The other row types
// here have one for the same reason.
void PrintTo(const help_case &c, std::ostream *os) { *os << c.name; }

class laneknit_help : public ::testing::TestWithParam<help_case> {};

TEST_P(laneknit_help, fewer_than_two_arguments_write_banner_and_help_to_standard_error)
{
    temp_dir dir;
    // The file exists so that the row giving just ROM.EVN cannot end in an open error; too few
    // arguments is then the one reason left for the help text.
    dir.write("ROM.EVN", "E");
    tool_result r = dir.run(exe, GetParam().args);
    // Asking for help by leaving arguments out counts as success, unlike the open, read and write
    // errors below, which end with status 1.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, banner + help);
    // The listing must be unchanged: with ROM.EVN given, a ROM.BIN here would mean that the output
    // was opened before the arguments were counted.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"ROM.EVN"});
}

INSTANTIATE_TEST_SUITE_P(arguments, laneknit_help,
                         ::testing::Values(help_case{"none", {}}, help_case{"even_file_only", {"ROM.EVN"}}),
                         [](const auto &info) { return std::string(info.param.name); });

// A run that ends because a file cannot be opened: its arguments and the
// name the message gives.
struct cannot_open_case {
    const char *name;
    std::vector<std::string> args;
    std::string named;
    on_host host = on_host::every;
};

void PrintTo(const cannot_open_case &c, std::ostream *os) { *os << c.name; }

class laneknit_unopened_input : public ::testing::TestWithParam<cannot_open_case> {};

TEST_P(laneknit_unopened_input, is_named_and_no_output_is_created)
{
    const cannot_open_case &c = GetParam();
    temp_dir dir;
    dir.write("ROM.EVN", "E");
    dir.write("ROM.ODD", "O");
    // DIR serves two kinds of row: as an input that exists but is not a file, and as the directory
    // part of the backslash name, where the directory is found and NOPE.ODD is not.
    std::filesystem::create_directory(dir.path() / "DIR");
    tool_result r = dir.run(exe, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, banner + cannot_open(c.named));
    // Both inputs are present in every row, also those that do not use them, so one expected
    // listing fits all. It holds neither ROM.BIN nor OUT.BIN, the outputs these arguments could
    // lead to.
    expect_files(dir, {{"DIR", ""}, {"ROM.EVN", "E"}, {"ROM.ODD", "O"}});
}

INSTANTIATE_TEST_SUITE_P(
    inputs, laneknit_unopened_input,
    ::testing::Values(
        cannot_open_case{"missing_even_file", {"NOPE.EVN", "ROM.ODD"}, "NOPE.EVN"},
        // The odd file is not looked at when the even one fails.
        cannot_open_case{"both_missing", {"NOPE.EVN", "NOPE.ODD"}, "NOPE.EVN"},
        cannot_open_case{"missing_odd_file", {"ROM.EVN", "NOPE.ODD"}, "NOPE.ODD"},
        cannot_open_case{"missing_odd_file_with_output", {"ROM.EVN", "NOPE.ODD", "OUT.BIN"}, "NOPE.ODD"},
        cannot_open_case{"even_file_a_directory", {"DIR", "ROM.ODD"}, "DIR"},
        cannot_open_case{"odd_file_a_directory", {"ROM.EVN", "DIR"}, "DIR"},
        cannot_open_case{"odd_file_missing_behind_backslash", {"ROM.EVN", "DIR\\NOPE.ODD"}, "DIR\\NOPE.ODD"}),
    [](const auto &info) { return std::string(info.param.name); });

struct size_case {
    std::size_t even_size;
    std::size_t odd_size;
    // Written out by hand rather than made by size_text, so this suite also pins the format
    // itself: decimal, then upper-case hexadecimal without padding, as in 255 (0xFF).
    const char *count_text;
};

void PrintTo(const size_case &c, std::ostream *os) { *os << c.even_size << "+" << c.odd_size; }

class laneknit_sizes : public ::testing::TestWithParam<size_case> {};

TEST_P(laneknit_sizes, lane_sizes_give_exact_output_and_summary)
{
    const size_case &c = GetParam();
    temp_dir dir;
    std::string even = kit::testing::random_bytes(c.even_size, 21);
    std::string odd = kit::testing::random_bytes(c.odd_size, 22);
    dir.write("ROM.EVN", even);
    dir.write("ROM.ODD", odd);
    tool_result r = dir.run(exe, {"ROM.EVN", "ROM.ODD"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, banner + summary_of(c.count_text));
    // No output is named in the arguments, so the name is derived from the even file: ROM.EVN
    // gives ROM.BIN. For sizes 1000 and 513 the file must hold 1027 bytes, 513 pairs and one more
    // even byte.
    EXPECT_EQ(dir.read("ROM.BIN"), join_model(even, odd));
}

INSTANTIATE_TEST_SUITE_P(
    lanes, laneknit_sizes,
    ::testing::Values(size_case{0, 0, "0 (0x0)"}, size_case{1, 1, "1 (0x1)"},
                      size_case{256, 256, "256 (0x100)"}, size_case{3, 2, "2 (0x2)"},
                      size_case{2, 5, "2 (0x2)"}, size_case{0, 3, "0 (0x0)"},
                      size_case{4, 0, "0 (0x0)"}, size_case{255, 300, "255 (0xFF)"},
                      size_case{511, 512, "511 (0x1FF)"},
                      size_case{1000, 513, "513 (0x201)"},
                      size_case{65536, 65536, "65536 (0x10000)"},
                      size_case{65537, 65537, "65537 (0x10001)"}),
    [](const auto &info) {
        // The sizes make up the test's name, and GoogleTest requires names within a suite to be
        // unique, so the same pair of sizes cannot be listed twice.
        return "even_" + std::to_string(info.param.even_size) + "_odd_" + std::to_string(info.param.odd_size);
    });

struct unequal_case {
    const char *name;
    std::string even;
    std::string odd;
    std::string out;
};

void PrintTo(const unequal_case &c, std::ostream *os) { *os << c.name; }

class laneknit_unequal : public ::testing::TestWithParam<unequal_case> {};

// Expected bytes are literals here, which checks the end rule without relying on join_model. For
// "ac" and "bdEFG" the pairs are ab and cd; the next pass finds the even lane at its end but still
// writes the odd byte E, and F and G are dropped. An empty lane works the same way: "" and "xyz"
// give just "x".
TEST_P(laneknit_unequal, unequal_lanes_end_with_one_byte_of_the_longer)
{
    const unequal_case &c = GetParam();
    temp_dir dir;
    dir.write("ROM.EVN", c.even);
    dir.write("ROM.ODD", c.odd);
    tool_result r = dir.run(exe, {"ROM.EVN", "ROM.ODD"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, join_err(c.even.size(), c.odd.size()));
    EXPECT_EQ(dir.read("ROM.BIN"), c.out);
}

INSTANTIATE_TEST_SUITE_P(lanes, laneknit_unequal,
                         ::testing::Values(unequal_case{"even_longer", "ace", "bd", "abcde"},
                                           unequal_case{"odd_longer", "ac", "bdEFG", "abcdE"},
                                           unequal_case{"even_empty", "", "xyz", "x"},
                                           unequal_case{"odd_empty", "wxyz", "", "w"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct data_case {
    // A std::string, unlike the const char * names of the neighbouring row types, because most of
    // these names are put together at run time in data_cases.
    std::string name;
    std::string even;
    std::string odd;
};

void PrintTo(const data_case &c, std::ostream *os) { *os << c.name; }

// NUL, LF, CR, Ctrl-Z and FF: the bytes a text stream would change.
const std::string tricky("\x00\x0A\x0D\x1A\xFF", 5);

// Places each byte of tricky at the end of both lanes, of the even lane and of the odd lane, since
// a byte mistaken for an end mark or for a line end does its harm most visibly in the last
// position.
std::vector<data_case> data_cases()
{
    std::vector<data_case> rows = {
        {"tricky_bytes", tricky, tricky}, {"ctrl_z_alone", "\x1A", "\x1A"}, {"three_ff", "\xFF\xFF", "\xFF"}};
    for (char b : tricky) {
        // The cast matters where char is signed: 0xFF would otherwise be passed on as a negative
        // number. Two hexadecimal digits keep the test names unique and within the letters, digits
        // and underscores that GoogleTest accepts.
        const std::string hex = kit::testing::hex_text(static_cast<unsigned char>(b), 2);
        // The explicit length 5 keeps the NUL inside the literal from ending the string. Both
        // lanes come to six bytes, so the output closes with the byte under test twice.
        rows.push_back({"both_lanes_end_with_" + hex, tricky + b, std::string("\x1A\x0D\x0A\x00\xFF", 5) + b});
        // Three even bytes against two odd ones: for 0x1A the output is A, C, B, 0x1A, 0x1A, and
        // the last of these is the even lane's unpaired byte.
        rows.push_back({"even_byte_last_" + hex, "AB" + std::string(1, b), "C" + std::string(1, b)});
        // One even byte against two odd ones: the output is A, X and then the byte under test,
        // taken from the odd lane in the pass that finds the even lane ended.
        rows.push_back({"odd_byte_last_" + hex, "A", "X" + std::string(1, b)});
    }
    return rows;
}

class laneknit_data : public ::testing::TestWithParam<data_case> {};

TEST_P(laneknit_data, control_bytes_and_ff_are_data_anywhere_and_last)
{
    const data_case &c = GetParam();
    temp_dir dir;
    dir.write("ROM.EVN", c.even);
    dir.write("ROM.ODD", c.odd);
    tool_result r = dir.run(exe, {"ROM.EVN", "ROM.ODD"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, join_err(c.even.size(), c.odd.size()));
    EXPECT_EQ(dir.read("ROM.BIN"), join_model(c.even, c.odd));
}

INSTANTIATE_TEST_SUITE_P(bytes, laneknit_data, ::testing::ValuesIn(data_cases()),
                         [](const auto &info) { return info.param.name; });

// args holds the names as a user types them, possibly with backslashes, while even_path and output
// use forward slashes so that the test itself can reach the files on any host.
struct name_case {
    const char *name;
    std::vector<std::string> args;
    std::string even_path;  // where the even file lies on this host
    std::string output;
    std::vector<std::string> names;  // the directory afterwards
};

void PrintTo(const name_case &c, std::ostream *os) { *os << c.name; }

std::vector<name_case> name_cases()
{
    // With the four characters of .EVN, .BIN or .IMG added, these names are 204 characters long; a
    // name cut short on the way would show up in the directory listing.
    const std::string long_base(200, 'L');
    return {
        // The output lands beside the even file: a "." in a directory part
        // is not the extension's.
        {"beside_even_file_behind_backslash", {"OLD.DIR\\ROM.EVN", "O.DAT"}, "OLD.DIR/ROM.EVN", "OLD.DIR/ROM.BIN",
         {"O.DAT", "OLD.DIR"}},
        {"beside_even_file_behind_dot_slash", {"./ROM.EVN", "O.DAT"}, "ROM.EVN", "ROM.BIN",
         {"O.DAT", "ROM.BIN", "ROM.EVN"}},
        // No options: a leading "-" is part of a name.
        {"leading_minus_is_a_name", {"-LOW", "O.DAT"}, "-LOW", "-LOW.BIN", {"-LOW", "-LOW.BIN", "O.DAT"}},
        {"output_named", {"ROM.EVN", "O.DAT", "OUT.IMG"}, "ROM.EVN", "OUT.IMG", {"O.DAT", "OUT.IMG", "ROM.EVN"}},
        {"later_arguments_ignored", {"ROM.EVN", "O.DAT", "OUT.IMG", "X.DAT", "Y.DAT"}, "ROM.EVN", "OUT.IMG",
         {"O.DAT", "OUT.IMG", "ROM.EVN"}},
        // Names of any length are used whole.
        {"long_even_name", {long_base + ".EVN", "O.DAT"}, long_base + ".EVN", long_base + ".BIN",
         {long_base + ".BIN", long_base + ".EVN", "O.DAT"}},
        {"long_output_name", {"ROM.EVN", "O.DAT", long_base + ".IMG"}, "ROM.EVN", long_base + ".IMG",
         {long_base + ".IMG", "O.DAT", "ROM.EVN"}},
    };
}

class laneknit_names : public ::testing::TestWithParam<name_case> {};

TEST_P(laneknit_names, output_name_follows_the_arguments)
{
    const name_case &c = GetParam();
    temp_dir dir;
    // The directory is made just for rows that need it, because the listing is compared exactly
    // and a stray OLD.DIR would fail the others.
    if (c.even_path.find('/') != std::string::npos)
        std::filesystem::create_directory(dir.path() / "OLD.DIR");
    // HLO and EL interleave to H, E, L, L and a last unpaired O, so a swapped or shortened lane
    // gives something other than HELLO.
    dir.write(c.even_path, "HLO");
    dir.write("O.DAT", "EL");
    tool_result r = dir.run(exe, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, join_err(3, 2));
    EXPECT_EQ(dir.read(c.output), "HELLO");
    // The comparison depends on order, so rows list the names in byte order, for example -LOW
    // before -LOW.BIN before O.DAT. It also shows that naming an output suppresses the derived
    // one: with OUT.IMG given there is no ROM.BIN.
    EXPECT_EQ(dir.names(), c.names);
}

INSTANTIATE_TEST_SUITE_P(arguments, laneknit_names, ::testing::ValuesIn(name_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Both lanes must keep their own read position in the one file. A shared position would hand out
// successive bytes in turn and give back the 777 bytes once, instead of 1554 bytes with each one
// doubled.
TEST(laneknit_tool, the_same_file_as_both_lanes_doubles_every_byte)
{
    temp_dir dir;
    const std::string bytes = kit::testing::random_bytes(777, 4);
    dir.write("ROM.EVN", bytes);
    tool_result r = dir.run(exe, {"ROM.EVN", "ROM.EVN", "OUT.BIN"});
    std::string doubled;
    for (char b : bytes)
        doubled += std::string(2, b);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, join_err(777, 777));
    EXPECT_EQ(dir.read("OUT.BIN"), doubled);
    EXPECT_EQ(dir.read("ROM.EVN"), bytes);
}

// Outputs the host refuses, or that would cut an input: the message names
// the refused output, and no input loses a byte.
class laneknit_refusals : public ::testing::TestWithParam<cannot_open_case> {};

TEST_P(laneknit_refusals, refused_output_leaves_both_inputs_whole)
{
    const cannot_open_case &c = GetParam();
    KIT_ONLY_ON(c.host);
    temp_dir dir;
    // The even file is itself called ROM.BIN, so the name derived from it is the same file;
    // opening that for writing would cut the input to nothing before it was read.
    dir.write("ROM.BIN", "EVEN");
    dir.write("ROM.ODD", "ODD");
    dir.write("LOCKED.BIN", "OLD");
    // Checked with ASSERT because the read_only_output row means nothing if the file could still
    // be written.
    ASSERT_TRUE(kit::testing::make_read_only(dir / "LOCKED.BIN"));
    // A hard link is a second name for the same data, so truncating LINK.ODD would empty ROM.ODD
    // too. Comparing path names cannot find this.
    std::filesystem::create_hard_link(dir.path() / "ROM.ODD", dir.path() / "LINK.ODD");
    // SUB has two uses: as an output that is a directory, and as a real step in paths such as
    // SUB/../ROM.ODD, which reach an input under a different spelling.
    std::filesystem::create_directory(dir.path() / "SUB");
    dir.write(".ODD", "ODD");
    // What the directory holds before the run and must still hold after it. A file added to the
    // setup above has to be added here as well.
    std::map<std::string, std::string> files = {{".ODD", "ODD"},     {"LINK.ODD", "ODD"}, {"LOCKED.BIN", "OLD"},
                                                {"ROM.BIN", "EVEN"}, {"ROM.ODD", "ODD"},  {"SUB", ""}};
    if (kit::testing::applies_here(on_host::posix)) {
        // The relative target is resolved from the link's own directory, so the link leads to the
        // ROM.BIN in this temporary directory. Reading through it gives EVEN, which is why the
        // next line expects that content.
        std::filesystem::create_symlink("ROM.BIN", dir.path() / "SYM.BIN");
        files["SYM.BIN"] = "EVEN";
    }
    tool_result r = dir.run(exe, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The message repeats the output name as it was given or derived, not a tidied path:
    // SUB\..\ROM.BIN keeps its backslashes, and ./ROM.BIN keeps its dot.
    EXPECT_EQ(r.err, banner + cannot_open(c.named));
    expect_files(dir, files);
}

INSTANTIATE_TEST_SUITE_P(
    outputs, laneknit_refusals,
    ::testing::Values(
        cannot_open_case{"even_file_derives_its_own_name", {"ROM.BIN", "ROM.ODD"}, "ROM.BIN"},
        cannot_open_case{"output_named_as_even_file", {"ROM.BIN", "ROM.ODD", "ROM.BIN"}, "ROM.BIN"},
        cannot_open_case{"output_named_as_odd_file", {"ROM.BIN", "ROM.ODD", "ROM.ODD"}, "ROM.ODD"},
        cannot_open_case{"output_names_odd_file_by_another_path", {"ROM.BIN", "ROM.ODD", "SUB/../ROM.ODD"},
                     "SUB/../ROM.ODD"},
        cannot_open_case{"output_names_even_file_through_backslash", {"ROM.BIN", "ROM.ODD", "SUB\\..\\ROM.BIN"},
                     "SUB\\..\\ROM.BIN"},
        cannot_open_case{"output_is_a_link_to_odd_file", {"ROM.BIN", "ROM.ODD", "LINK.ODD"}, "LINK.ODD"},
        cannot_open_case{"output_is_a_symbolic_link_to_even_file", {"ROM.BIN", "ROM.ODD", "SYM.BIN"}, "SYM.BIN",
                         on_host::posix},
        cannot_open_case{"even_file_by_another_path_derives_its_own_name", {"./ROM.BIN", "ROM.ODD"}, "./ROM.BIN"},
        cannot_open_case{"derived_name_without_base", {"SUB/../.ODD", "ROM.ODD"}, "SUB/../.BIN"},
        cannot_open_case{"read_only_output", {"ROM.BIN", "ROM.ODD", "LOCKED.BIN"}, "LOCKED.BIN"},
        cannot_open_case{"output_is_a_directory", {"ROM.BIN", "ROM.ODD", "SUB"}, "SUB"}),
    [](const auto &info) { return std::string(info.param.name); });

// The lanes differ in length on purpose: a successful run must report 500 pairs, so a count taken
// from the even file would show up as 600. The tables and the test body share these strings, so
// the files written and the files expected cannot drift apart.
const std::string fault_even = kit::testing::random_bytes(600, 6);
const std::string fault_odd = kit::testing::random_bytes(500, 7);

// Each row gives its arguments, exit status, standard error and the files to be found afterwards.
// The null device row is the counterpart to the failures: the same lanes written to a device that
// accepts everything must end with status 0 and a summary of 500 (0x1F4). The rows with a failing
// read list the inputs but no OUT.BIN.
std::vector<run_case> run_cases()
{
    const std::string &even = fault_even;
    const std::string &odd = fault_odd;
    return {
        {"output_on_full_device", {"E.DAT", "O.DAT", kit::testing::full_device()}, 1, banner + write_error,
         {{"E.DAT", even}, {"O.DAT", odd}}},
        // Readable to open, failing to read.
        {"even_file_fails_to_read", {kit::testing::failing_input_device(), "O.DAT", "OUT.BIN"}, 1, banner + read_error,
         {{"E.DAT", even}, {"O.DAT", odd}}},
        {"odd_file_fails_to_read", {"E.DAT", kit::testing::failing_input_device(), "OUT.BIN"}, 1, banner + read_error,
         {{"E.DAT", even}, {"O.DAT", odd}}},
        // The odd file is read also in the pass that meets the even file's
        // end.
        {"odd_file_fails_after_empty_even_file", {"EMPTY", kit::testing::failing_input_device(), "OUT.BIN"}, 1,
         banner + read_error, {{"E.DAT", even}, {"EMPTY", ""}, {"O.DAT", odd}}},
        {"output_on_null_device", {"E.DAT", "O.DAT", kit::testing::null_device()}, 0, join_err(600, 500),
         {{"E.DAT", even}, {"O.DAT", odd}}},
    };
}

class laneknit_faults : public ::testing::TestWithParam<run_case> {};

TEST_P(laneknit_faults, failing_writes_and_reads_end_with_status_1_and_no_summary)
{
    const run_case &c = GetParam();
    temp_dir dir;
    dir.write("E.DAT", fault_even);
    dir.write("O.DAT", fault_odd);
    // EMPTY is written just for the row that lists it, so the other rows need not mention it among
    // their files.
    if (c.files.count("EMPTY"))
        dir.write("EMPTY", "");
    lane_testing::expect_run(dir, exe, c);
}

INSTANTIATE_TEST_SUITE_P(streams, laneknit_faults, ::testing::ValuesIn(run_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Two lanes of 300000 bytes make 600000 bytes of output, against 1001 in the full device row
// above, so that writing fails while the lanes are still being merged and not just when the output
// is closed. Standard error must then hold the banner and the write error, with no pair count.
TEST(laneknit_tool, write_failing_in_mid_merge_stops_before_the_summary)
{
    temp_dir dir;
    dir.write("E.DAT", kit::testing::random_bytes(300000, 8));
    dir.write("O.DAT", kit::testing::random_bytes(300000, 9));
    tool_result r = dir.run(exe, {"E.DAT", "O.DAT", kit::testing::full_device()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, banner + write_error);
}

}  // namespace

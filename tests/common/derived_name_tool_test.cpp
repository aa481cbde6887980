// Every tool that derives an output name from its input's, as a user runs
// it: one table of typed names, each run through recflat (.BIN), lanefork
// (.EVN and .ODD) and laneknit (.BIN).  imgcast derives nothing: without a
// name its records go to standard output.  The names come from the last
// "." of the last component, so fw-1.2.s19 and fw-1.3.s19 keep images of
// their own, and the outputs land beside the input.
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "expect_text.hpp"
#include "host_only.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::console;
using kit::testing::on_host;
using kit::testing::temp_dir;
using kit::testing::tool_result;

// A tool as this table runs it: its input's bytes, what it writes from
// them, and how it refuses an output.
struct deriving_tool {
    const char *name;
    std::string exe;
    std::string input;
    std::vector<std::string> args_after;                    // after the typed name
    std::vector<std::pair<std::string, std::string>> files;  // in the directory before the run
    std::vector<std::pair<std::string, std::string>> outputs;  // extension, bytes
    std::string out;       // standard output, also of a refused run
    std::string err;       // standard error of a finished run
    std::string banner;
    std::string cannot_open_tail;  // after the refused name
};

void PrintTo(const deriving_tool &t, std::ostream *os) { *os << t.name; }

std::vector<deriving_tool> tools()
{
    const std::string image = "abcd";
    return {
        {"recflat", RECFLAT_PATH, "S00600004844521B\n" + kit::testing::srec_line(1, 0, image) + "S9030000FC\n", {}, {},
         {{".BIN", image}}, console(" モトローラＳフォーマットファイルのようです．\n"),
         console("RECFLAT Version 1.4\n\rﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : 4 (0x0004)\n"), console("RECFLAT Version 1.4\n"),
         console(" のファイルが開けない\n")},
        {"lanefork", LANEFORK_PATH, "abcde", {}, {}, {{".EVN", "ace"}, {".ODD", "bd"}}, "",
         console("LANEFORK Version 1.2\n\r偶数ﾌｧｲﾙｻｲｽﾞ : 3 (0x0003)\n\r奇数ﾌｧｲﾙｻｲｽﾞ : 2 (0x0002)\n"),
         console("LANEFORK Version 1.2\n"), console(" がｵｰﾌﾟﾝできない\n")},
        {"laneknit", LANEKNIT_PATH, "ac", {"O.DAT"}, {{"O.DAT", "bd"}}, {{".BIN", image}}, "",
         console("LANEKNIT Version 1.2\n\r出力ﾌｧｲﾙｻｲｽﾞ : 2 (0x2)\n"), console("LANEKNIT Version 1.2\n"),
         console(" がｵｰﾌﾟﾝできない\n")},
    };
}

struct name_case {
    const char *name;
    std::string typed;       // "@" at the start stands for the directory's path
    std::string input_path;  // where the input lies on this host
    // Derived names without their extension: where the outputs land on
    // this host, or, for a refused name, as the message shows it.
    std::string stem;
    bool refused = false;
    on_host host = on_host::every;
};

void PrintTo(const name_case &c, std::ostream *os) { *os << c.name; }

const name_case name_cases[] = {
    {"extension", "ROM.MOT", "ROM.MOT", "ROM"},
    {"no_dot", "ROM", "ROM", "ROM"},
    {"last_dot_of_several", "fw-1.2.s19", "fw-1.2.s19", "fw-1.2"},
    {"three_parts", "a.b.c", "a.b.c", "a.b"},
    {"three_parts_upper_case", "A.B.C", "A.B.C", "A.B"},
    // Windows drops a trailing dot from every name it is given.
    {"dot_at_the_end", "ROM.", "ROM.", "ROM", false, on_host::posix},
    {"dot_slash", "./ROM.X.MOT", "ROM.X.MOT", "ROM.X"},
    {"dotted_directory", "dir.v2/rom", "dir.v2/rom", "dir.v2/rom"},
    {"dotted_directory_slash", "fw-1.2/rom.s19", "fw-1.2/rom.s19", "fw-1.2/rom"},
    {"dotted_directory_backslash", "V1.2\\ROM.MOT", "V1.2/ROM.MOT", "V1.2/ROM"},
    {"dotted_directory_and_name", "V1.2\\ROM.X.MOT", "V1.2/ROM.X.MOT", "V1.2/ROM.X"},
    {"absolute_dotted_directory", "@/fw.v2/rom.s19", "fw.v2/rom.s19", "fw.v2/rom"},
    {"empty_base", ".MOT", ".MOT", "", true},
    {"empty_base_dot_slash", "./.MOT", ".MOT", "./", true},
    {"hidden_base", "sub/.rom.s19", "sub/.rom.s19", "sub/.rom", true},
};

std::set<std::string> tree(const temp_dir &dir)
{
    std::set<std::string> paths;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir.path()))
        paths.insert(e.path().lexically_relative(dir.path()).generic_string());
    return paths;
}

std::string as_typed(const temp_dir &dir, const std::string &typed)
{
    return typed.starts_with("@") ? dir / typed.substr(2) : typed;
}

class derived_names : public ::testing::TestWithParam<std::tuple<deriving_tool, name_case>> {};

TEST_P(derived_names, land_beside_the_input_without_its_last_extension)
{
    const auto &[tool, c] = GetParam();
    KIT_ONLY_ON(c.host);
    temp_dir dir;
    const std::filesystem::path input_dir = std::filesystem::path(c.input_path).parent_path();
    if (!input_dir.empty())
        std::filesystem::create_directories(dir.path() / input_dir);
    dir.write(c.input_path, tool.input);
    for (const auto &[name, bytes] : tool.files)
        dir.write(name, bytes);
    std::set<std::string> expected = tree(dir);
    if (!c.refused)
        for (const auto &[ext, bytes] : tool.outputs)
            expected.insert(c.stem + ext);
    std::vector<std::string> args = {as_typed(dir, c.typed)};
    args.insert(args.end(), tool.args_after.begin(), tool.args_after.end());

    tool_result r = dir.run(tool.exe, args);

    EXPECT_EQ(r.out, tool.out);
    if (c.refused) {
        // The first output is the one refused.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, tool.banner + c.stem + tool.outputs.front().first + tool.cannot_open_tail);
    } else {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, tool.err);
        for (const auto &[ext, bytes] : tool.outputs)
            EXPECT_EQ(dir.read(c.stem + ext), bytes) << ext;
    }
    EXPECT_EQ(tree(dir), expected);
    EXPECT_EQ(dir.read(c.input_path), tool.input);
}

INSTANTIATE_TEST_SUITE_P(tools, derived_names,
                         ::testing::Combine(::testing::ValuesIn(tools()), ::testing::ValuesIn(name_cases)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

// Outputs as Windows holds them: an output that is the file cmd has
// redirected standard output to, which cmd shares for reading only, an
// output that another program holds open, and the temporary files of a
// failed run, which are gone once it has ended.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/named_files.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::run_options;
using kit::testing::temp_dir;
using kit::testing::tool_result;

const std::string image = kit::testing::random_bytes(40, 41);
// Longer than any output: a file that is not cut shows it.
const std::string earlier_bytes(300, 'E');

std::string lane(const std::string &s, std::size_t first)
{
    std::string bytes;
    for (std::size_t i = first; i < s.size(); i += 2)
        bytes += s[i];
    return bytes;
}

void write_inputs(const temp_dir &dir)
{
    std::string up, down;
    for (std::size_t at = 0; at < image.size(); at += 16) {
        const std::string line = kit::testing::srec_line(1, static_cast<std::uint32_t>(at), image.substr(at, 16));
        up += line;
        down = line + down;
    }
    dir.write("UP.MOT", up + "S9030000FC\n");
    // Falling records are laid out by address: writes at offsets and a
    // final cut.
    dir.write("DOWN.MOT", down + "S9030000FC\n");
    dir.write("IN.BIN", image);
    dir.write("IN.EVN", lane(image, 0));
    dir.write("IN.ODD", lane(image, 1));
}

std::map<std::string, std::string> files_of(const temp_dir &dir)
{
    std::map<std::string, std::string> files;
    for (const std::string &name : dir.names())
        files[name] = dir.read(name);
    return files;
}

struct redirected_case {
    const char *name;
    std::string exe;
    std::vector<std::string> args;
    std::string stdout_file;  // one of the outputs
};

void PrintTo(const redirected_case &c, std::ostream *os) { *os << c.name; }

const std::vector<redirected_case> redirected_cases = {
    {"recflat", RECFLAT_PATH, {"UP.MOT", "OUT.BIN"}, "OUT.BIN"},
    {"recflat_laid_out_by_address", RECFLAT_PATH, {"DOWN.MOT", "OUT.BIN"}, "OUT.BIN"},
    {"imgcast", IMGCAST_PATH, {"IN.BIN", "OUT.HEX"}, "OUT.HEX"},
    {"lanefork_even", LANEFORK_PATH, {"IN.BIN", "OUT.EVN", "OUT.ODD"}, "OUT.EVN"},
    {"lanefork_odd", LANEFORK_PATH, {"IN.BIN", "OUT.EVN", "OUT.ODD"}, "OUT.ODD"},
    {"laneknit", LANEKNIT_PATH, {"IN.EVN", "IN.ODD", "OUT.BIN"}, "OUT.BIN"},
};

// How the parent opened standard output's file.
struct redirection {
    const char *name;
    int flags;
    bool as_cmd;
};

const std::vector<redirection> redirections = {
    {">", O_WRONLY | O_CREAT | O_TRUNC, true},
    {">>", O_WRONLY | O_CREAT | O_APPEND, true},
    // A handle that only appends cannot write the output where it goes;
    // shared, the file is opened again.
    {"appending only, shared", O_WRONLY | O_CREAT | O_APPEND, false},
};

class redirected_output : public ::testing::TestWithParam<redirected_case> {};

// "recflat UP.MOT OUT.BIN > OUT.BIN" under cmd, and ">>": the run
// succeeds, the file holds the output alone, cut to its length, and every
// text the run writes comes on standard error in the order a run with
// both streams on one pipe shows them.
TEST_P(redirected_output, is_written_through_standard_output)
{
    const redirected_case &c = GetParam();
    temp_dir plain_dir;
    write_inputs(plain_dir);
    run_options merged;
    merged.stderr_to_stdout = true;
    const tool_result plain = plain_dir.run(c.exe, c.args, merged);
    ASSERT_EQ(plain.status, 0) << plain.out;

    for (const redirection &how : redirections) {
        SCOPED_TRACE(how.name);
        temp_dir dir;
        write_inputs(dir);
        dir.write(c.stdout_file, earlier_bytes);
        run_options opts;
        opts.stdout_file = dir / c.stdout_file;
        opts.stdout_file_flags = how.flags;
        opts.stdout_file_as_cmd_opens_it = how.as_cmd;
        const tool_result r = dir.run(c.exe, c.args, opts);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, plain.out);
        EXPECT_EQ(files_of(dir), files_of(plain_dir));
    }
}

INSTANTIATE_TEST_SUITE_P(tools, redirected_output, ::testing::ValuesIn(redirected_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- an output that another program holds open ----

// The file held by kit_file_holder, a program of its own, while this
// lives: opened without delete sharing, so that no file can replace it.
class held_file {
public:
    explicit held_file(const std::string &path) : ready_(flags_ / "HELD")
    {
        std::string command = "\"" KIT_FILE_HOLDER_PATH "\" \"" + path + "\" \"" + ready_ + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi;
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return;
        CloseHandle(pi.hThread);
        holder_ = pi.hProcess;
        while (!flags_.exists("HELD") && WaitForSingleObject(holder_, 10) == WAIT_TIMEOUT) {
        }
    }
    ~held_file()
    {
        DeleteFileA(ready_.c_str());
        if (holder_) {
            WaitForSingleObject(holder_, 60000);
            CloseHandle(holder_);
        }
    }
    held_file(const held_file &) = delete;
    held_file &operator=(const held_file &) = delete;
    bool holds() const { return flags_.exists("HELD"); }

private:
    temp_dir flags_;
    std::string ready_;
    HANDLE holder_ = nullptr;
};

struct held_case {
    const char *name;
    std::string exe;
    std::vector<std::string> args;
    std::vector<std::string> outputs;  // each with an earlier run's bytes
    std::string held;                  // the one held open
};

void PrintTo(const held_case &c, std::ostream *os) { *os << c.name; }

class held_output : public ::testing::TestWithParam<held_case> {};

// Refused at its open, as a directory of that name is, before the input
// is converted: no output changes, none is left half replaced.
TEST_P(held_output, cannot_be_opened)
{
    const held_case &c = GetParam();
    temp_dir refused_dir;
    write_inputs(refused_dir);
    for (const std::string &name : c.outputs)
        if (name != c.held)
            refused_dir.write(name, earlier_bytes);
    std::filesystem::create_directory(refused_dir.path() / c.held);
    const tool_result refused = refused_dir.run(c.exe, c.args);
    ASSERT_EQ(refused.status, 1);

    temp_dir dir;
    write_inputs(dir);
    for (const std::string &name : c.outputs)
        dir.write(name, earlier_bytes);
    const std::map<std::string, std::string> before = files_of(dir);
    tool_result r;
    {
        held_file held(dir / c.held);
        ASSERT_TRUE(held.holds());
        r = dir.run(c.exe, c.args);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, refused.out);
    EXPECT_EQ(r.err, refused.err);
    EXPECT_EQ(files_of(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    tools, held_output,
    ::testing::Values(held_case{"recflat", RECFLAT_PATH, {"UP.MOT", "OUT.BIN"}, {"OUT.BIN"}, "OUT.BIN"},
                      held_case{"imgcast", IMGCAST_PATH, {"IN.BIN", "OUT.HEX"}, {"OUT.HEX"}, "OUT.HEX"},
                      held_case{"lanefork_even", LANEFORK_PATH, {"IN.BIN", "OUT.EVN", "OUT.ODD"},
                                {"OUT.EVN", "OUT.ODD"}, "OUT.EVN"},
                      held_case{"lanefork_odd", LANEFORK_PATH, {"IN.BIN", "OUT.EVN", "OUT.ODD"},
                                {"OUT.EVN", "OUT.ODD"}, "OUT.ODD"},
                      held_case{"laneknit", LANEKNIT_PATH, {"IN.EVN", "IN.ODD", "OUT.BIN"}, {"OUT.BIN"}, "OUT.BIN"}),
    [](const auto &info) { return std::string(info.param.name); });

// A failed run removes its temporary files before it ends, also one whose
// stream is still open: closed first, none stays in the directory, where a
// file deleted while open would stay until its handle went (under wine,
// after the tool's exit was seen).  A stream closed afterwards finds its
// handle gone and reports no fault, which would end this process.
TEST(removed_outputs, are_gone_from_the_directory_while_their_streams_are_open)
{
    temp_dir dir;
    dir.write("OLD.BIN", "old");
    kit::output open_one, closed_one;
    ASSERT_TRUE(kit::open_output(open_one, dir / "OLD.BIN", kit::stream_mode::binary));
    ASSERT_TRUE(kit::open_output(closed_one, dir / "NEW.BIN", kit::stream_mode::binary));
    open_one.write("replacement");
    open_one.flush();
    closed_one.write("new");
    closed_one.close();
    ASSERT_EQ(dir.names().size(), 3u);

    kit::host::remove_outputs();
    EXPECT_EQ(dir.names(), std::vector<std::string>{"OLD.BIN"});
    EXPECT_EQ(dir.read("OLD.BIN"), "old");
    open_one.close();
    EXPECT_EQ(dir.names(), std::vector<std::string>{"OLD.BIN"});
}

}  // namespace

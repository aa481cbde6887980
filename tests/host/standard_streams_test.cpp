// Every tool as it meets the host's standard streams: closed descriptors,
// readers that go away, non-blocking pipes, a standard output that is the
// input, and outputs that are read-only devices or FIFOs.
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_text.hpp"
#include "host_only.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::console;
using kit::testing::on_host;
using kit::testing::run_options;
using kit::testing::temp_dir;
using kit::testing::tool_result;
using kit::testing::write_error;

// One S-record line at a 16-bit address, with the CR LF of a DOS file.
std::string srec(unsigned address, const std::string &data)
{
    return kit::testing::crlf(kit::testing::srec_line(1, address, data));
}

// What each run finds in its directory: an image, its lanes, S-records of
// it, and a record file with a bad checksum after one good record.
void write_fixtures(const temp_dir &dir)
{
    const std::string image = kit::testing::random_bytes(3000, 7);
    dir.write("IN.BIN", image);
    dir.write("IN.EVN", kit::testing::random_bytes(1500, 8));
    dir.write("IN.ODD", kit::testing::random_bytes(1500, 9));
    std::string mot;
    for (unsigned at = 0; at < image.size(); at += 16)
        mot += srec(0x100 + at, image.substr(at, 16));
    dir.write("IN.MOT", mot + "S9030000FC\r\n");
    std::string bad = srec(0, "AB");
    bad[bad.size() - 3] ^= 1;
    dir.write("BAD.MOT", srec(0x10, "GOOD") + bad);
    dir.write("GONE.TMP", "x");
}

struct tool_case {
    const char *name;
    std::string exe;
    std::vector<std::string> args;
};

const std::vector<tool_case> tool_cases = {
    {"recflat", RECFLAT_PATH, {"IN.MOT", "OUT.BIN"}},
    {"recflat_bad_record", RECFLAT_PATH, {"BAD.MOT", "OUT.BIN"}},
    {"recflat_help", RECFLAT_PATH, {}},
    {"imgcast_to_file", IMGCAST_PATH, {"IN.BIN", "OUT.HEX", "/8000"}},
    {"imgcast_help", IMGCAST_PATH, {}},
    {"lanefork", LANEFORK_PATH, {"IN.BIN", "C.EVN", "C.ODD"}},
    {"laneknit", LANEKNIT_PATH, {"IN.EVN", "IN.ODD", "OUT.BIN"}},
    {"hushrm", HUSHRM_PATH, {"*.TMP"}},
    {"hushrm_help", HUSHRM_PATH, {}},
};

std::map<std::string, std::string> files_of(const temp_dir &dir)
{
    std::map<std::string, std::string> files;
    for (const std::string &name : dir.names())
        files[name] = dir.read(name);
    return files;
}

// A tool started with standard descriptors closed writes its files exactly
// as with all three open, and what it would have said on the closed ones
// goes nowhere, least of all into a file it opened.
TEST(standard_streams, closed_descriptors_leave_files_exact)
{
    const std::vector<std::vector<int>> closings = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
    for (const tool_case &t : tool_cases) {
        temp_dir open_dir;
        write_fixtures(open_dir);
        const tool_result normal = open_dir.run(t.exe, t.args);
        const auto expected_files = files_of(open_dir);
        for (const std::vector<int> &closed : closings) {
            SCOPED_TRACE(std::string(t.name) + " closing " + ::testing::PrintToString(closed));
            temp_dir dir;
            write_fixtures(dir);
            run_options opts;
            opts.closed = closed;
            const tool_result r = dir.run(t.exe, t.args, opts);
            auto is_closed = [&](int fd) {
                return std::find(closed.begin(), closed.end(), fd) != closed.end();
            };
            EXPECT_EQ(r.status, normal.status);
            EXPECT_EQ(r.out, is_closed(1) ? "" : normal.out);
            EXPECT_EQ(r.err, is_closed(2) ? "" : normal.err);
            EXPECT_EQ(files_of(dir), expected_files);
        }
    }
}

// A parent may give one handle as both standard output and standard
// error (2>&1 gives a copy of it): closing the records' standard output
// must not close the texts' standard error with it.  Every text and record
// arrives as with two streams, what standard output had standing whole
// among the texts.
TEST(standard_streams, one_handle_for_output_and_error_keeps_every_text)
{
    std::vector<tool_case> cases = tool_cases;
    cases.push_back({"imgcast_to_standard_output", IMGCAST_PATH, {"IN.BIN"}});
    for (const tool_case &t : cases) {
        SCOPED_TRACE(t.name);
        temp_dir apart_dir;
        write_fixtures(apart_dir);
        const tool_result apart = apart_dir.run(t.exe, t.args);
        temp_dir dir;
        write_fixtures(dir);
        run_options opts;
        opts.stderr_to_stdout = true;
        const tool_result r = dir.run(t.exe, t.args, opts);
        EXPECT_EQ(r.status, apart.status);
        EXPECT_EQ(r.err, "");
        std::string texts = r.out;
        const std::size_t at = texts.find(apart.out);
        ASSERT_NE(at, std::string::npos) << r.out;
        texts.erase(at, apart.out.size());
        EXPECT_EQ(texts, apart.err);
        EXPECT_EQ(files_of(dir), files_of(apart_dir));
    }
}

// A reader that takes a few bytes of the texts and goes away, or one gone
// before the start: the conversion goes on, its files are completed, the
// status is unchanged.
TEST(standard_streams, texts_whose_reader_has_gone_are_dropped)
{
    struct row {
        const char *name;
        std::string exe;
        std::vector<std::string> args;
        bool on_stdout;
    };
    const std::vector<row> rows = {
        {"recflat_stderr", RECFLAT_PATH, {"BIG.MOT", "OUT.BIN"}, false},
        {"recflat_stdout", RECFLAT_PATH, {"BIG.MOT", "OUT.BIN"}, true},
        {"imgcast_stderr", IMGCAST_PATH, {"BIG.BIN", "OUT.HEX"}, false},
        {"lanefork_stderr", LANEFORK_PATH, {"BIG.BIN", "A.EVN", "A.ODD"}, false},
        {"laneknit_stderr", LANEKNIT_PATH, {"BIG.BIN", "BIG.BIN", "OUT.BIN"}, false},
        {"hushrm_help_stdout", HUSHRM_PATH, {}, true},
    };
    auto fixtures = [](const temp_dir &dir) {
        // Long enough runs that the texts at their end come well after
        // those at their start.
        const std::string image = kit::testing::random_bytes(1 << 22, 11);
        dir.write("BIG.BIN", image);
        std::string mot;
        for (unsigned at = 0; at < 0x40000; at += 16)
            mot += srec(at & 0xFFFF, image.substr(at, 16));
        dir.write("BIG.MOT", mot);
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.name);
        temp_dir open_dir;
        fixtures(open_dir);
        const tool_result normal = open_dir.run(c.exe, c.args);
        temp_dir dir;
        fixtures(dir);
        run_options opts;
        (c.on_stdout ? opts.stdout_limit : opts.stderr_limit) = 10;
        const tool_result r = dir.run(c.exe, c.args, opts);
        EXPECT_EQ(r.status, normal.status);
        EXPECT_EQ(c.on_stdout ? r.out : r.err, (c.on_stdout ? normal.out : normal.err).substr(0, 10));
        EXPECT_TRUE(files_of(dir) == files_of(open_dir));
        // Every write of the texts meets a reader that has gone.
        temp_dir gone_dir;
        fixtures(gone_dir);
        run_options gone;
        (c.on_stdout ? gone.stdout_reader_gone : gone.stderr_reader_gone) = true;
        const tool_result g = gone_dir.run(c.exe, c.args, gone);
        EXPECT_EQ(g.status, normal.status);
        EXPECT_EQ(c.on_stdout ? g.out : g.err, "");
        EXPECT_TRUE(files_of(gone_dir) == files_of(open_dir));
    }
}

// Records on standard output are data: a reader that goes away is a write
// error, status 1, and no summary.
TEST(standard_streams, records_whose_reader_has_gone_are_a_write_error)
{
    temp_dir dir;
    const std::string image = kit::testing::random_bytes(1 << 20, 12);
    dir.write("BIG.BIN", image);
    const tool_result whole = dir.run(IMGCAST_PATH, {"BIG.BIN"});
    run_options opts;
    opts.stdout_limit = 100;
    const tool_result r = dir.run(IMGCAST_PATH, {"BIG.BIN"}, opts);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, whole.out.substr(0, 100));
    ASSERT_GT(r.err.size(), write_error.size());
    EXPECT_EQ(r.err.substr(r.err.size() - write_error.size()), write_error);
    EXPECT_EQ(r.err.find(console("\r入力ﾌｧｲﾙｻｲｽﾞ")), std::string::npos);
}

// A non-blocking standard output with a slow reader: the tool waits for
// room instead of failing.
TEST(standard_streams, non_blocking_output_waits_for_its_reader)
{
    temp_dir dir;
    dir.write("BIG.BIN", kit::testing::random_bytes(1 << 20, 13));
    const tool_result whole = dir.run(IMGCAST_PATH, {"BIG.BIN"});
    ASSERT_EQ(whole.status, 0);
    run_options opts;
    opts.stdout_nonblocking = true;
    opts.read_delay_ms = 300;
    const tool_result r = dir.run(IMGCAST_PATH, {"BIG.BIN"}, opts);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == whole.out);
    EXPECT_EQ(r.err, whole.err);
}

// "imgcast AP.BIN >> AP.BIN" and "1<> AP.BIN" would read back their own
// records: refused before anything is written.
TEST(standard_streams, imgcast_refuses_its_input_as_standard_output)
{
    const std::vector<int> flags = {O_WRONLY | O_APPEND, O_RDWR};
    for (int f : flags) {
        SCOPED_TRACE(f);
        temp_dir dir;
        const std::string image = kit::testing::random_bytes(100, 14);
        dir.write("AP.BIN", image);
        dir.write("LINK.BIN", "");
        std::filesystem::remove(dir.path() / "LINK.BIN");
        std::filesystem::create_hard_link(dir.path() / "AP.BIN", dir.path() / "LINK.BIN");
        for (const char *typed : {"AP.BIN", "LINK.BIN"}) {
            run_options opts;
            opts.stdout_file = dir / "AP.BIN";
            opts.stdout_file_flags = f;
            const tool_result r = dir.run(IMGCAST_PATH, {typed}, opts);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "IMGCAST Version 1.2\r\n" + write_error);
            EXPECT_EQ(dir.read("AP.BIN"), image);
        }
    }
}

// Read-only outputs of every kind are refused at once, also for root: on
// POSIX a FIFO is not waited on, a device is not written; on Windows, where
// read-only is an attribute of a file, a file with it keeps its bytes.
TEST(standard_streams, read_only_fifo_and_device_outputs_are_refused)
{
    struct row {
        const char *name;
        std::string exe;
        std::vector<std::string> args;
        std::string message;
    };
    const std::string imgcast_tail = console(" がｵｰﾌﾟﾝできない\n");
    const std::vector<row> rows = {
        {"recflat", RECFLAT_PATH, {"IN.MOT", "LOCKED"},
         console(" モトローラＳフォーマットファイルのようです．\n")},
        {"imgcast", IMGCAST_PATH, {"IN.BIN", "LOCKED"}, ""},
        {"lanefork_even", LANEFORK_PATH, {"IN.BIN", "LOCKED", "O.DAT"}, ""},
        {"lanefork_odd", LANEFORK_PATH, {"IN.BIN", "E.DAT", "LOCKED"}, ""},
        {"laneknit", LANEKNIT_PATH, {"IN.EVN", "IN.ODD", "LOCKED"}, ""},
    };
    struct kind {
        const char *name;
        bool make(const std::string &path) const
        {
#ifdef _WIN32
            kit::testing::write_file(path, "OLD");
            return kit::testing::make_read_only(path);
#else
            if (std::string(name) == "fifo")
                return mkfifo(path.c_str(), 0444) == 0;
            // The null device, read-only; only root may make it.
            return mknod(path.c_str(), S_IFCHR | 0444, makedev(1, 3)) == 0;
#endif
        }
    };
#ifdef _WIN32
    const std::vector<kind> kinds = {kind{"file"}};
#else
    const std::vector<kind> kinds = {kind{"fifo"}, kind{"device"}};
#endif
    for (const kind &k : kinds) {
        for (const row &c : rows) {
            SCOPED_TRACE(std::string(c.name) + " on a read-only " + k.name);
            temp_dir dir;
            write_fixtures(dir);
            if (!k.make(dir / "LOCKED")) {
                ASSERT_STREQ(k.name, "device");  // a FIFO anyone can make
                GTEST_SKIP() << "making a device needs root";
            }
            kit::testing::make_read_only(dir / "LOCKED");  // whatever the umask left
            const tool_result r = dir.run(c.exe, c.args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, c.message);
            const std::string tail = c.exe == RECFLAT_PATH ? console(" のファイルが開けない\n")
                                                           : imgcast_tail;
            EXPECT_TRUE(r.err.ends_with("LOCKED" + tail)) << r.err;
            EXPECT_FALSE(dir.exists("O.DAT"));
            EXPECT_FALSE(dir.exists("OUT.HEX"));
            if (std::string(k.name) == "file") {
                EXPECT_EQ(dir.read("LOCKED"), "OLD");
            }
        }
    }
}

// Where standard output goes decides where the records and the texts go:
// imgcast's records on a standard output the tool started without are
// lost, so the run fails (after its input is opened, so that a missing one
// is named); recflat's image on standard output's file or pipe stands
// there alone, its format line going to standard error, and that file is
// written directly, from its start, also under ">>".
struct stream_case {
    const char *name;
    on_host host;
    std::string exe;
    std::vector<std::string> args;
    std::vector<int> closed;
    std::string stdout_file;  // in the run's directory, or a device's path; empty: a pipe
    int stdout_file_flags;
    int status;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;  // every file afterwards
    // Standard output on a terminal, which must show no text of the kit's.
    bool stdout_on_terminal = false;
};

void PrintTo(const stream_case &c, std::ostream *os) { *os << c.name; }

const std::string r5k = kit::testing::random_bytes(5000, 15);
const std::string c_image = kit::testing::random_bytes(48, 16);
const std::string imgcast_banner = "IMGCAST Version 1.2\r\n";
const std::string recflat_banner = "RECFLAT Version 1.4\r\n";
const std::string recflat_says_srec = console(" モトローラＳフォーマットファイルのようです．\n");
const std::string recflat_summary = "\r" + kit::testing::sjis("ﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : ") + kit::testing::size_text(48) + "\r\n";

std::string c_records()
{
    std::string s;
    for (unsigned at = 0; at < c_image.size(); at += 16)
        s += srec(at, c_image.substr(at, 16));
    return s;
}

std::vector<stream_case> stream_cases()
{
    const int create = O_WRONLY | O_CREAT | O_TRUNC;
    const int append = O_WRONLY | O_CREAT | O_APPEND;
    const std::string recflat_err = recflat_banner + recflat_says_srec + recflat_summary;
    const std::string records = c_records();
    return {
        {"imgcast_records_with_standard_output_closed", on_host::every, IMGCAST_PATH, {"r5k.bin"}, {1}, "", create, 1,
         "", imgcast_banner + write_error, {{"c.s19", records}, {"r5k.bin", r5k}}},
        {"imgcast_missing_input_with_standard_output_closed", on_host::every, IMGCAST_PATH, {"missing.bin"}, {1}, "",
         create, 1, "", imgcast_banner + kit::testing::cannot_open("missing.bin"),
         {{"c.s19", records}, {"r5k.bin", r5k}}},
        {"recflat_image_to_dev_stdout_on_a_file", on_host::posix, RECFLAT_PATH, {"c.s19", "/dev/stdout"}, {}, "so.bin",
         create, 0, "", recflat_err, {{"c.s19", records}, {"r5k.bin", r5k}, {"so.bin", c_image}}},
        {"recflat_image_to_dev_stdout_on_a_pipe", on_host::posix, RECFLAT_PATH, {"c.s19", "/dev/stdout"}, {}, "",
         create, 0, c_image, recflat_err, {{"c.s19", records}, {"r5k.bin", r5k}}},
        {"recflat_image_to_its_standard_output_appended", on_host::every, RECFLAT_PATH, {"c.s19", "so.bin"}, {},
         "so.bin", append, 0, "", recflat_err, {{"c.s19", records}, {"r5k.bin", r5k}, {"so.bin", c_image}}},
        {"recflat_derived_name_is_standard_output", on_host::every, RECFLAT_PATH, {"c.s19"}, {}, "c.BIN", create, 0,
         "", recflat_err, {{"c.BIN", c_image}, {"c.s19", records}, {"r5k.bin", r5k}}},
        // The same file is also the device or terminal standard output is on.
        {"recflat_image_to_the_null_device_that_is_standard_output", on_host::posix, RECFLAT_PATH,
         {"c.s19", "/dev/null"}, {}, "/dev/null", create, 0, "", recflat_err, {{"c.s19", records}, {"r5k.bin", r5k}}},
        {"recflat_image_to_dev_stdout_on_a_terminal", on_host::posix, RECFLAT_PATH, {"c.s19", "/dev/stdout"}, {}, "",
         create, 0, "", recflat_err, {{"c.s19", records}, {"r5k.bin", r5k}}, true},
    };
}

class standard_output_as_data : public ::testing::TestWithParam<stream_case> {};

TEST_P(standard_output_as_data, takes_the_data_alone_or_fails)
{
    const stream_case &c = GetParam();
    KIT_ONLY_ON(c.host);
    temp_dir dir;
    dir.write("r5k.bin", r5k);
    dir.write("c.s19", c_records());
    const bool device = c.stdout_file.starts_with('/');
    // A file that had bytes before the run: ">>" must not keep them.
    if (!c.stdout_file.empty() && !device)
        dir.write(c.stdout_file, "an earlier run's bytes\n");
    run_options opts;
    opts.closed = c.closed;
    if (!c.stdout_file.empty())
        opts.stdout_file = device ? c.stdout_file : dir / c.stdout_file;
    opts.stdout_file_flags = c.stdout_file_flags;
    if (c.stdout_on_terminal)
        opts.on_terminal = {1};
    const tool_result r = dir.run(c.exe, c.args, opts);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(files_of(dir), c.files);
    for (const std::string &text : {std::string("のようです"), kit::testing::sjis("のようです")})
        EXPECT_EQ(r.shown.find(text), std::string::npos) << "a text among the image's bytes";
}

INSTANTIATE_TEST_SUITE_P(cases, standard_output_as_data, ::testing::ValuesIn(stream_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// An input that changes while a converter reads it: a preloaded read()
// (failing_read.cpp) holds the tool after the input's first bytes while
// the test rewrites, cuts or extends the file.  The bytes read then come
// from two versions of it, or from a size it no longer has: "read error",
// status 1, and every output as it was.  A file renamed over the input's
// name meanwhile changes nothing: the tool reads the file it opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "expected_outputs.hpp"
#include "old_outputs.hpp"
#include "run_tool.hpp"

namespace {

using namespace kit::testing;

struct converter {
    const char *name;
    std::string exe;
    std::vector<std::pair<std::string, std::string>> inputs;
    std::vector<std::string> args;
    std::string changing;  // the input that changes
    std::vector<std::string> outputs;
    std::string out_on_error;  // standard output of a run that ends in a read error
    std::string banner;
};

const std::string image = random_bytes(3000 * 16, 41);
const std::string other_image = random_bytes(3000 * 16, 42);
const std::string lane_bytes = random_bytes(50000, 43);

const std::vector<converter> &converters()
{
    static const std::vector<converter> all = {
        {"recflat", RECFLAT_PATH, {{"IN.MOT", s2_file(image)}}, {"IN.MOT", "OUT.BIN"}, "IN.MOT", {"OUT.BIN"},
         says_srec, "RECFLAT Version 1.4\r\n"},
        {"imgcast", IMGCAST_PATH, {{"IN.BIN", image}}, {"IN.BIN", "OUT.HEX"}, "IN.BIN", {"OUT.HEX"}, "",
         "IMGCAST Version 1.2\r\n"},
        {"lanefork", LANEFORK_PATH, {{"IN.BIN", image}}, {"IN.BIN", "OUT.EVN", "OUT.ODD"}, "IN.BIN",
         {"OUT.EVN", "OUT.ODD"}, "", "LANEFORK Version 1.2\r\n"},
        {"laneknit_even", LANEKNIT_PATH, {{"IN.EVN", lane_bytes}, {"IN.ODD", lane_bytes}},
         {"IN.EVN", "IN.ODD", "OUT.BIN"}, "IN.EVN", {"OUT.BIN"}, "", "LANEKNIT Version 1.2\r\n"},
        {"laneknit_odd", LANEKNIT_PATH, {{"IN.EVN", lane_bytes}, {"IN.ODD", lane_bytes}},
         {"IN.EVN", "IN.ODD", "OUT.BIN"}, "IN.ODD", {"OUT.BIN"}, "", "LANEKNIT Version 1.2\r\n"},
    };
    return all;
}

// What the test does to the input while the tool waits: given its path
// and its bytes.
struct change {
    const char *name;
    std::function<void(const std::string &path, const std::string &bytes)> make;
    bool is_a_change;  // false: the run finishes as with no change
};

// Another version of the file of the same size: a record file of another
// image, or other bytes.
std::string same_size_other(const std::string &bytes)
{
    if (bytes.starts_with("S2"))
        return s2_file(other_image);
    std::string other = bytes;
    for (char &c : other)
        c = static_cast<char>(~c);
    return other;
}

const std::vector<change> &changes()
{
    static const std::vector<change> all = {
        // As dd conv=notrunc writes it: the file keeps its size.
        {"rewritten", [](const std::string &path, const std::string &bytes) {
             const std::string other = same_size_other(bytes);
             const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
             close(fd);
         }, true},
        // At a record line's end (45 bytes each).
        {"truncated", [](const std::string &path, const std::string &bytes) {
             ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes.size() / 90 * 45)), 0);
         }, true},
        {"extended", [](const std::string &path, const std::string &) {
             const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             const std::string more = random_bytes(20000, 44);
             ASSERT_EQ(write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
             close(fd);
         }, true},
        {"renamed_over", [](const std::string &path, const std::string &bytes) {
             write_file(path + ".NEW", same_size_other(bytes));
             ASSERT_EQ(rename((path + ".NEW").c_str(), path.c_str()), 0);
         }, false},
    };
    return all;
}

// An hour back, so that a change within the clock's tick still shows.
void make_old(const std::string &path)
{
    const auto back = std::chrono::system_clock::now() - std::chrono::hours(1);
    const timespec then = {static_cast<time_t>(std::chrono::system_clock::to_time_t(back)), 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The other end of the FIFO, once the tool has opened it: false when the
// tool never came there.
int open_when_waited_on(const std::string &fifo)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

class changing_input : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(changing_input, is_a_read_error)
{
    const converter &c = converters()[std::get<0>(GetParam())];
    const change &how = changes()[std::get<1>(GetParam())];
    temp_dir dir;
    std::string bytes;
    for (const auto &[name, content] : c.inputs) {
        dir.write(name, content);
        make_old(dir / name);
        if (name == c.changing)
            bytes = content;
    }
    write_old_outputs(dir, c.outputs);
    temp_dir plain;
    for (const auto &[name, content] : c.inputs)
        plain.write(name, content);
    const tool_result unchanged = plain.run(c.exe, c.args);
    ASSERT_EQ(mkfifo((dir / "HOLD").c_str(), 0600), 0);
    run_options opts;
    opts.env = {"LD_PRELOAD=" + std::string(FAILING_READ_PRELOAD), "KIT_HOLD_READ_FILE=" + (dir / c.changing),
                "KIT_HOLD_READ_AFTER=1000", "KIT_HOLD_READ_FIFO=" + (dir / "HOLD")};
    tool_result r;
    std::thread tool([&] { r = dir.run(c.exe, c.args, opts); });
    const int hold = open_when_waited_on(dir / "HOLD");
    EXPECT_GE(hold, 0) << "the tool never read past the first bytes";
    how.make(dir / c.changing, bytes);
    if (hold >= 0)
        close(hold);
    tool.join();

    if (!how.is_a_change) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, unchanged.out);
        EXPECT_EQ(r.err, unchanged.err);
        for (const std::string &name : c.outputs)
            EXPECT_TRUE(dir.read(name) == plain.read(name)) << name;
        expect_no_temporary_files(dir);
        return;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out_on_error);
    EXPECT_EQ(r.err, c.banner + read_error);
    expect_old_outputs(dir, c.outputs);
}

INSTANTIATE_TEST_SUITE_P(converters, changing_input,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 5), ::testing::Range<std::size_t>(0, 4)),
                         [](const auto &info) {
                             return std::string(converters()[std::get<0>(info.param)].name) + "_" +
                                    changes()[std::get<1>(info.param)].name;
                         });

}  // namespace

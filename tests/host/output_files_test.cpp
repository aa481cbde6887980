// Every converter's output files as the host holds them: a run stopped by
// a signal part-way leaves the file of an earlier run as it was; a finished
// run replaces a file and keeps what the host keeps of it (the mode, the
// owner, a symbolic link, the hidden attribute on Windows), and writes
// directly where no file can be swapped in (a FIFO, the null device, a
// directory that takes no new file).
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "expect_text.hpp"
#include "host_only.hpp"
#include "old_outputs.hpp"
#include "record_lines.hpp"
#include "run_tool.hpp"

namespace {

using kit::testing::on_host;
using kit::testing::run_options;
using kit::testing::temp_dir;
using kit::testing::tool_result;

// ---- the converters, each with small inputs and the outputs they make ----

struct converter {
    const char *name;
    std::string exe;
    std::vector<std::string> inputs;   // the arguments before the outputs
    std::vector<std::string> outputs;  // the output names given
    std::vector<std::string> bytes;    // what each output must hold
};

void PrintTo(const converter &c, std::ostream *os) { *os << c.name; }

const std::string image = kit::testing::random_bytes(40, 31);

std::string even_bytes(const std::string &s)
{
    std::string e;
    for (std::size_t i = 0; i < s.size(); i += 2)
        e += s[i];
    return e;
}

std::string odd_bytes(const std::string &s)
{
    std::string o;
    for (std::size_t i = 1; i < s.size(); i += 2)
        o += s[i];
    return o;
}

// The records of bytes below 64 KiB at address 0: 16 bytes a record, CR LF
// line ends.
std::string records_of(const std::string &bytes)
{
    std::string s;
    for (std::size_t at = 0; at < bytes.size(); at += 16)
        s += kit::testing::crlf(kit::testing::ihex_line(static_cast<std::uint32_t>(at), 0, bytes.substr(at, 16)));
    return s + kit::testing::crlf(kit::testing::ihex_end_line);
}

void write_inputs(const temp_dir &dir)
{
    std::string mot;
    for (std::size_t at = 0; at < image.size(); at += 16)
        mot += kit::testing::srec_line(1, static_cast<std::uint32_t>(at), image.substr(at, 16));
    dir.write("IN.MOT", mot + "S9030000FC\n");
    dir.write("IN.BIN", image);
    dir.write("IN.EVN", even_bytes(image));
    dir.write("IN.ODD", odd_bytes(image));
}

const std::vector<converter> &converters()
{
    static const std::vector<converter> all = {
        {"recflat", RECFLAT_PATH, {"IN.MOT"}, {"OUT.BIN"}, {image}},
        {"imgcast", IMGCAST_PATH, {"IN.BIN"}, {"OUT.HEX"}, {records_of(image)}},
        {"lanefork", LANEFORK_PATH, {"IN.BIN"}, {"OUT.EVN", "OUT.ODD"}, {even_bytes(image), odd_bytes(image)}},
        {"laneknit", LANEKNIT_PATH, {"IN.EVN", "IN.ODD"}, {"OUT.BIN"}, {image}},
    };
    return all;
}

std::vector<std::string> arguments(const converter &c, const std::vector<std::string> &outputs)
{
    std::vector<std::string> args = c.inputs;
    args.insert(args.end(), outputs.begin(), outputs.end());
    return args;
}

// What the run says on its streams, from a run in a directory of its own
// that holds nothing but the inputs.
tool_result plain_run(const converter &c)
{
    temp_dir dir;
    write_inputs(dir);
    return dir.run(c.exe, arguments(c, c.outputs));
}

std::vector<std::string> hidden_names(const std::filesystem::path &directory)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.')
            names.push_back(name);
    }
    return names;
}

// ---- a run stopped from outside ----

// The signals a user's Ctrl-C, kill and a closed terminal send, and the
// others whose default action ends a process (a user's kill -USR1, a
// timer, a CPU-time limit); POSIX's.
enum class stop { interrupt, terminate, hang_up, quit, user_1, user_2, alarm, virtual_alarm, profile, cpu_limit };

int number_of(stop s)
{
#ifdef _WIN32
    // Windows stops a run with Ctrl-C at its console, which no test here
    // can send to a tool under wine.
    (void)s;
    return 0;
#else
    constexpr int numbers[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
    return numbers[static_cast<int>(s)];
#endif
}

// A run held mid-way: its input comes through a pipe whose second piece
// the pipe holds back for a minute, or, for recflat, which reads its input
// twice, a file whose 256 MiB gap keeps it writing for a while.
struct stopped_case {
    const char *name;
    std::string exe;
    std::vector<std::string> args;  // PIPE is the held-back input
    std::vector<std::string> outputs;
    stop signal;
    // The run starts with the signal ignored, as under nohup, and finishes:
    // its one output then holds the records of the piped bytes.
    bool ignored = false;
};

void PrintTo(const stopped_case &c, std::ostream *os) { *os << c.name; }

const std::string pipe_data = kit::testing::random_bytes(4096 + 300, 32);

std::string gap_records()
{
    return kit::testing::srec_line(3, 0, image.substr(0, 16)) +
           kit::testing::srec_line(3, 0x10000000, image.substr(16, 16));
}

class stopped_run : public ::testing::TestWithParam<stopped_case> {};

TEST_P(stopped_run, leaves_the_earlier_outputs_as_they_were)
{
    const stopped_case &c = GetParam();
    KIT_ONLY_ON(on_host::posix);
    temp_dir dir;
    write_inputs(dir);
    dir.write("GAP.MOT", gap_records());
    // Longer than the pipe's even lane: laneknit waits for all of it.
    dir.write("LONG.ODD", kit::testing::random_bytes(pipe_data.size(), 33));
    kit::testing::write_old_outputs(dir, c.outputs);
    const std::size_t pause_ms = c.ignored ? 300 : 60000;
    kit::testing::pipe_input pipe(dir, "PIPE", {pipe_data.substr(0, 4096), pipe_data.substr(4096)},
                                  static_cast<int>(pause_ms));
    run_options opts;
    opts.send_signal = number_of(c.signal);
    // Once every output's temporary file is there: the run is past its
    // opening and not yet finished.
    opts.send_when = [&](const tool_result &) { return hidden_names(dir.path()).size() == c.outputs.size(); };
    if (c.ignored)
        opts.ignored_signals = {opts.send_signal};
    const tool_result r = dir.run(c.exe, c.args, opts);
    if (c.ignored) {
        // The run goes on to its end, as with the bytes in a file.
        temp_dir plain;
        plain.write("PIPE", pipe_data);
        const tool_result whole = plain.run(c.exe, c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, whole.out);
        EXPECT_EQ(r.err, whole.err);
        EXPECT_EQ(dir.read(c.outputs[0]), records_of(pipe_data));
        kit::testing::expect_no_temporary_files(dir);
        return;
    }
    EXPECT_EQ(r.status, 128 + opts.send_signal);
    // The texts wait in the stream buffers, which a signal does not write
    // out.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    kit::testing::expect_old_outputs(dir, c.outputs);
}

// ---- where a finished run's bytes land ----

// What stands under an output's name before a run: the name to give the
// tool, and the check of what stands there after it.
struct prepared_output {
    std::string typed;
    std::function<void(const std::string &bytes)> check;
};

struct output_kind {
    const char *name;
    on_host host;
    std::function<prepared_output(const temp_dir &, const std::string &name)> make;
};

void PrintTo(const output_kind &k, std::ostream *os) { *os << k.name; }

void expect_no_hidden_names(const std::filesystem::path &directory)
{
    EXPECT_EQ(hidden_names(directory), std::vector<std::string>{}) << directory;
}

#ifndef _WIN32

unsigned mode_of(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A run in a directory that holds a symbolic link in the output's place:
// the link stays as it was, and the file at its end gets the bytes.
prepared_output link_to(const temp_dir &dir, const std::string &name, const std::string &target,
                        const std::string &ends_at)
{
    std::filesystem::create_directories(dir.path() / "sub");
    std::filesystem::create_symlink(target, dir.path() / name);
    return {name, [&dir, name, target, ends_at](const std::string &bytes) {
                EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / name));
                EXPECT_EQ(std::filesystem::read_symlink(dir.path() / name).string(), target);
                EXPECT_EQ(dir.read(ends_at), bytes);
                expect_no_hidden_names(dir.path() / "sub");
            }};
}

// A FIFO whose reader, a thread of the test, takes what the tool writes.
class fifo_reader {
public:
    explicit fifo_reader(const std::string &path) : path_(path)
    {
        if (mkfifo(path.c_str(), 0644) != 0)
            throw std::runtime_error("mkfifo " + path);
        thread_ = std::thread([this] {
            const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            char buf[4096];
            ssize_t n;
            while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0)
                got_.append(buf, static_cast<std::size_t>(n));
            close(fd);
        });
    }
    ~fifo_reader() { take(); }

    // What came through, once the tool is done; a reader that no tool
    // opened the FIFO for is let go first.
    const std::string &take()
    {
        if (thread_.joinable()) {
            const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                close(fd);
            thread_.join();
        }
        return got_;
    }

private:
    std::string path_;
    std::string got_;
    std::thread thread_;
};

#endif

std::vector<output_kind> output_kinds()
{
    return {
#ifndef _WIN32
        {"new_file", on_host::posix,
         [](const temp_dir &dir, const std::string &name) -> prepared_output {
             return {name, [&dir, name](const std::string &bytes) {
                         EXPECT_EQ(dir.read(name), bytes);
                         EXPECT_EQ(mode_of(dir / name), 0644u) << "0666 less the umask 022";
                     }};
         }},
        {"replaced_file_keeps_its_mode_and_owner", on_host::posix,
         [](const temp_dir &dir, const std::string &name) -> prepared_output {
             dir.write(name, "OLD");
             chmod((dir / name).c_str(), 0640);
             // Only root may give a file away.
             if (geteuid() == 0 && chown((dir / name).c_str(), 1234, 1235) != 0)
                 ADD_FAILURE() << "chown";
             struct stat before;
             stat((dir / name).c_str(), &before);
             return {name, [&dir, name, before](const std::string &bytes) {
                         EXPECT_EQ(dir.read(name), bytes);
                         EXPECT_EQ(mode_of(dir / name), 0640u);
                         struct stat after;
                         ASSERT_EQ(stat((dir / name).c_str(), &after), 0);
                         EXPECT_EQ(after.st_uid, before.st_uid);
                         EXPECT_EQ(after.st_gid, before.st_gid);
                     }};
         }},
        {"symbolic_link", on_host::posix,
         [](const temp_dir &dir, const std::string &name) {
             prepared_output p = link_to(dir, name, "sub/" + name, "sub/" + name);
             dir.write("sub/" + name, "OLD");
             return p;
         }},
        {"dangling_symbolic_link", on_host::posix,
         [](const temp_dir &dir, const std::string &name) { return link_to(dir, name, "sub/" + name, "sub/" + name); }},
        {"absolute_symbolic_link", on_host::posix,
         [](const temp_dir &dir, const std::string &name) {
             return link_to(dir, name, dir / ("sub/" + name), "sub/" + name);
         }},
        // The second link is relative to its own directory.
        {"link_to_a_link", on_host::posix,
         [](const temp_dir &dir, const std::string &name) {
             prepared_output p = link_to(dir, name, "sub/" + name + ".link", "sub/" + name);
             std::filesystem::create_symlink(name, dir.path() / "sub" / (name + ".link"));
             dir.write("sub/" + name, "OLD");
             return p;
         }},
        // Root's run takes a new file there anyway: the bytes are the same.
        {"writable_file_in_a_read_only_directory", on_host::posix,
         [](const temp_dir &dir, const std::string &name) -> prepared_output {
             // Writable again for the second of lanefork's lanes.
             std::filesystem::create_directories(dir.path() / "ro");
             std::filesystem::permissions(dir.path() / "ro", std::filesystem::perms::owner_all,
                                          std::filesystem::perm_options::add);
             dir.write("ro/" + name, "OLD");
             std::filesystem::permissions(dir.path() / "ro", std::filesystem::perms(0555));
             return {"ro/" + name, [&dir, name](const std::string &bytes) {
                         EXPECT_EQ(dir.read("ro/" + name), bytes);
                         expect_no_hidden_names(dir.path() / "ro");
                     }};
         }},
        {"fifo", on_host::posix,
         [](const temp_dir &dir, const std::string &name) -> prepared_output {
             auto reader = std::make_shared<fifo_reader>(dir / name);
             return {name, [&dir, name, reader](const std::string &bytes) {
                         EXPECT_EQ(reader->take(), bytes);
                         EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / name));
                     }};
         }},
#else
        // The temporary file's hidden attribute is not the output's.
        {"new_file", on_host::windows,
         [](const temp_dir &dir, const std::string &name) -> prepared_output {
             return {name, [&dir, name](const std::string &bytes) {
                         EXPECT_EQ(dir.read(name), bytes);
                         EXPECT_EQ(GetFileAttributesA((dir / name).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
                     }};
         }},
        {"replaced_file_keeps_its_hidden_attribute", on_host::windows,
         [](const temp_dir &dir, const std::string &name) -> prepared_output {
             dir.write(name, "OLD");
             SetFileAttributesA((dir / name).c_str(), FILE_ATTRIBUTE_HIDDEN);
             return {name, [&dir, name](const std::string &bytes) {
                         EXPECT_EQ(dir.read(name), bytes);
                         EXPECT_EQ(GetFileAttributesA((dir / name).c_str()) & FILE_ATTRIBUTE_HIDDEN,
                                   static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
                     }};
         }},
#endif
        {"null_device", on_host::every,
         [](const temp_dir &dir, const std::string &name) -> prepared_output {
             return {kit::testing::null_device(), [&dir, name](const std::string &) {
                         EXPECT_FALSE(dir.exists(name));
#ifndef _WIN32
                         struct stat st;
                         EXPECT_TRUE(stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
#endif
                     }};
         }},
    };
}

#ifndef _WIN32
// The umask a new file's mode is checked against, for one test.
class umask_set {
public:
    explicit umask_set(mode_t mask) : old_(umask(mask)) {}
    ~umask_set() { umask(old_); }
    umask_set(const umask_set &) = delete;
    umask_set &operator=(const umask_set &) = delete;

private:
    mode_t old_;
};
#endif

class finished_run : public ::testing::TestWithParam<std::tuple<output_kind, converter>> {};

TEST_P(finished_run, puts_the_bytes_where_the_name_leads)
{
    const auto &[kind, c] = GetParam();
    KIT_ONLY_ON(kind.host);
#ifndef _WIN32
    umask_set mask(022);
#endif
    temp_dir dir;
    write_inputs(dir);
    std::vector<prepared_output> outputs;
    std::vector<std::string> typed;
    for (const std::string &name : c.outputs) {
        outputs.push_back(kind.make(dir, name));
        typed.push_back(outputs.back().typed);
    }
    const tool_result normal = plain_run(c);
    const tool_result r = dir.run(c.exe, arguments(c, typed));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, normal.out);
    EXPECT_EQ(r.err, normal.err);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        SCOPED_TRACE(c.outputs[i]);
        outputs[i].check(c.bytes[i]);
    }
    expect_no_hidden_names(dir.path());
}

// ---- a disk with no free inode ----

#ifndef _WIN32
// A small file system of its own at a directory, while it lives; mounted()
// is false where the test may not mount one.
class small_file_system {
public:
    small_file_system(const std::string &at, unsigned inodes)
        : at_(at),
          mounted_(mount("kit-test", at.c_str(), "tmpfs", 0,
                         ("size=1m,nr_inodes=" + std::to_string(inodes)).c_str()) == 0)
    {
    }
    ~small_file_system()
    {
        if (mounted_)
            umount2(at_.c_str(), MNT_DETACH);
    }
    small_file_system(const small_file_system &) = delete;
    small_file_system &operator=(const small_file_system &) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string at_;
    bool mounted_;
};
#endif

class full_file_system : public ::testing::TestWithParam<converter> {};

// A directory whose disk has no inode left for the temporary file is a full
// disk: the run says "cannot open" as for a directory that is not there,
// and the earlier outputs stay as they were, never written over in place.
TEST_P(full_file_system, refuses_the_output_and_keeps_the_old_one)
{
    KIT_ONLY_ON(on_host::posix);
#ifndef _WIN32
    const converter &c = GetParam();
    std::vector<std::string> outputs;
    for (const std::string &name : c.outputs)
        outputs.push_back("FULL/" + name);
    temp_dir missing;
    write_inputs(missing);
    const tool_result refused = missing.run(c.exe, arguments(c, outputs));
    ASSERT_EQ(refused.status, 1);

    temp_dir dir;
    write_inputs(dir);
    std::filesystem::create_directory(dir.path() / "FULL");
    // The root directory and the old outputs take every inode.
    small_file_system full(dir / "FULL", static_cast<unsigned>(1 + outputs.size()));
    if (!full.mounted())
        GTEST_SKIP() << "no file system may be mounted here";
    kit::testing::write_old_outputs(dir, outputs);
    const tool_result r = dir.run(c.exe, arguments(c, outputs));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, refused.out);
    EXPECT_EQ(r.err, refused.err);
    kit::testing::expect_old_outputs(dir, outputs);
    expect_no_hidden_names(dir.path() / "FULL");
#endif
}

INSTANTIATE_TEST_SUITE_P(converters, full_file_system, ::testing::ValuesIn(converters()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- a signal at any time ----

// The first rename is the point of no return: a run that dies of a signal
// changed no file, and a run that exits 0 wrote every output, whenever the
// signal came.  The earlier outputs are large, so that replacing one keeps
// the host busy for a while after the new file has its name: the signals
// that would land in that window come as the first output changes, a few
// milliseconds later, or at a time of the clock.
class signal_at_any_time : public ::testing::TestWithParam<converter> {};

TEST_P(signal_at_any_time, either_changes_no_file_or_finishes)
{
    const converter &c = GetParam();
    KIT_ONLY_ON(on_host::posix);
    const std::string large_old(8 << 20, '\x5A');
    const tool_result normal = plain_run(c);
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        temp_dir dir;
        write_inputs(dir);
        for (const std::string &name : c.outputs)
            dir.write(name, large_old);
        const std::string first = dir / c.outputs[0];
        const auto started = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> changed;
        run_options opts;
        opts.send_signal = SIGTERM;
        opts.send_when = [&](const tool_result &) {
            const auto now = std::chrono::steady_clock::now();
            if (trial >= 5)
                return now - started >= std::chrono::milliseconds(trial - 5);
            struct stat st;
            if (!changed && stat(first.c_str(), &st) == 0 && st.st_size != static_cast<off_t>(large_old.size()))
                changed = now;
            return changed && now - *changed >= std::chrono::milliseconds(trial / 2);
        };
        const tool_result r = dir.run(c.exe, arguments(c, c.outputs), opts);
        if (r.status == 128 + SIGTERM) {
            for (const std::string &name : c.outputs)
                EXPECT_TRUE(dir.read(name) == large_old) << name << " changed by a run that reports a signal";
        } else {
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(r.out, normal.out);
            EXPECT_EQ(r.err, normal.err);
            for (std::size_t i = 0; i < c.outputs.size(); ++i)
                EXPECT_EQ(dir.read(c.outputs[i]), c.bytes[i]) << c.outputs[i];
        }
        expect_no_hidden_names(dir.path());
    }
}

INSTANTIATE_TEST_SUITE_P(converters, signal_at_any_time, ::testing::ValuesIn(converters()),
                         [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(kinds, finished_run, ::testing::Combine(::testing::ValuesIn(output_kinds()),
                                                                 ::testing::ValuesIn(converters())),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(
    signals, stopped_run,
    ::testing::Values(
        stopped_case{"recflat_terminated", RECFLAT_PATH, {"GAP.MOT", "OUT.BIN"}, {"OUT.BIN"}, stop::terminate},
        stopped_case{"imgcast_terminated", IMGCAST_PATH, {"PIPE", "OUT.HEX"}, {"OUT.HEX"}, stop::terminate},
        stopped_case{"lanefork_terminated", LANEFORK_PATH, {"PIPE", "OUT.EVN", "OUT.ODD"}, {"OUT.EVN", "OUT.ODD"},
                     stop::terminate},
        stopped_case{"laneknit_terminated", LANEKNIT_PATH, {"PIPE", "LONG.ODD", "OUT.BIN"}, {"OUT.BIN"},
                     stop::terminate},
        stopped_case{"imgcast_interrupted", IMGCAST_PATH, {"PIPE", "OUT.HEX"}, {"OUT.HEX"}, stop::interrupt},
        stopped_case{"imgcast_hung_up", IMGCAST_PATH, {"PIPE", "OUT.HEX"}, {"OUT.HEX"}, stop::hang_up},
        stopped_case{"imgcast_quit", IMGCAST_PATH, {"PIPE", "OUT.HEX"}, {"OUT.HEX"}, stop::quit},
        stopped_case{"imgcast_user_1", IMGCAST_PATH, {"PIPE", "OUT.HEX"}, {"OUT.HEX"}, stop::user_1},
        stopped_case{"imgcast_user_2", IMGCAST_PATH, {"PIPE", "OUT.HEX"}, {"OUT.HEX"}, stop::user_2},
        stopped_case{"imgcast_alarm", IMGCAST_PATH, {"PIPE", "OUT.HEX"}, {"OUT.HEX"}, stop::alarm},
        stopped_case{"imgcast_virtual_alarm", IMGCAST_PATH, {"PIPE", "OUT.HEX"}, {"OUT.HEX"}, stop::virtual_alarm},
        stopped_case{"imgcast_profile", IMGCAST_PATH, {"PIPE", "OUT.HEX"}, {"OUT.HEX"}, stop::profile},
        stopped_case{"lanefork_cpu_limit", LANEFORK_PATH, {"PIPE", "OUT.EVN", "OUT.ODD"}, {"OUT.EVN", "OUT.ODD"},
                     stop::cpu_limit},
        stopped_case{"imgcast_hang_up_ignored", IMGCAST_PATH, {"PIPE", "OUT.HEX"}, {"OUT.HEX"}, stop::hang_up,
                     true}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

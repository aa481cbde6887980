// Running the kit's executables in a temporary directory and reading back
// exact bytes.  The host's side (fork and exec, or CreateProcess) is in
// run_tool_posix.cpp and run_tool_windows.cpp.
#ifndef KIT_TEST_RUN_TOOL_HPP
#define KIT_TEST_RUN_TOOL_HPP

#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_io.hpp"

namespace kit::testing {

// The host's null device: /dev/null, or NUL on Windows.
const std::string &null_device();
// Names whose every write, or every read, fails: on POSIX /dev/full and
// /proc/self/mem.  On Windows, named pipes of the test process whose
// reader goes as soon as a tool opens one for writing, or whose writer
// disconnects it as soon as a tool opens it for reading; run_tool() serves
// them to every run that names them (an argument or stdout_file), and
// failing_names serves them to the test process itself.
const std::string &full_device();
const std::string &failing_input_device();

// Serves full_device() and failing_input_device() while it lives (on
// Windows; POSIX has them anyway).
class failing_names {
public:
    failing_names();
    ~failing_names();
    failing_names(const failing_names &) = delete;
    failing_names &operator=(const failing_names &) = delete;

private:
    struct servers;
    servers *servers_;
};

struct tool_result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;  // standard output bytes
    std::string err;  // standard error bytes
    // What the terminal received (run_options::on_terminal): on POSIX the
    // pseudo-terminal's bytes; on Windows the console's screen afterwards,
    // in UTF-8, one line of it (trailing blanks cut) per "\n".
    std::string shown;
};

struct run_options {
    std::string cwd;          // empty: the current directory
    std::string stdout_file;  // non-empty: standard output goes there (e.g. /dev/full)
    int stdout_file_flags = O_WRONLY | O_CREAT | O_TRUNC;  // O_APPEND for ">>"
    // Windows: stdout_file opened as cmd opens a redirection, for writing
    // (">>": at its end) and shared for reading only.
    bool stdout_file_as_cmd_opens_it = false;
    std::vector<int> closed;  // standard descriptors the tool starts without
    // Standard error is standard output's own: on Windows the one handle
    // given as both, as a parent may pass it; on POSIX a copy of the
    // descriptor (2>&1).  out then holds both streams, err stays empty.
    bool stderr_to_stdout = false;
    // Windows: the arguments are UTF-8 and reach the tool as a wide command
    // line, as a shell of Unicode passes them, so that they may hold
    // characters that the ANSI code page lacks (É).  (POSIX passes bytes
    // anyway.)  Not with on_terminal.
    bool utf8_arguments = false;
    // A reader that goes away after this many bytes, as "| head -c N" does.
    std::size_t stdout_limit = SIZE_MAX;
    // A reader gone before the tool starts: standard output is a pipe
    // whose reading end is already closed.
    bool stdout_reader_gone = false;
    std::size_t stderr_limit = SIZE_MAX;
    // Standard error's reading end closed before the tool starts.
    bool stderr_reader_gone = false;
    // With stderr_to_stdout on Windows: standard error a second handle on
    // standard output's file or pipe, as the command prompt's 2>&1 makes
    // one, rather than the one handle given twice.  (On POSIX the same
    // either way.)
    bool stderr_handle_of_its_own = false;
    bool stdout_nonblocking = false;  // O_NONBLOCK on the pipe the tool writes
    int read_delay_ms = 0;            // a slow reader: waits before reading
    int timeout_ms = 60000;           // of silence, after which the tool is killed
    // Changes to the tool's environment, in order: "NAME=value" sets,
    // "NAME" removes.  ROMKIT_CHARSET is always removed first, so that a
    // developer's own setting cannot change what the tests see.
    std::vector<std::string> env;
    // Standard descriptors that share one pseudo-terminal, as a user's
    // shell gives them (a console on Windows); the others stay pipes.
    std::vector<int> on_terminal;
    // POSIX: RLIMIT_FSIZE for the tool, SIGXFSZ at its default action as a
    // shell leaves it: a write past the limit must fail as on a full disk.
    std::uint64_t file_size_limit = UINT64_MAX;
    // Windows: the output code page of that console (932 by default).
    unsigned console_code_page = 932;
    // POSIX: a signal sent to the tool once, as a user's Ctrl-C or kill
    // would, as soon as send_when() holds; it is asked every millisecond
    // with what the tool has written so far.  0 sends none.
    int send_signal = 0;
    std::function<bool(const tool_result &so_far)> send_when;
    // POSIX: signals the tool starts with ignored, as nohup leaves SIGHUP.
    // Every other signal a tool handles starts with its default action,
    // whatever the test's own parent ignores.
    std::vector<int> ignored_signals;
};

// Standard output into a file (a device such as /dev/full, say).
inline run_options stdout_to(const std::string &file)
{
    run_options opts;
    opts.stdout_file = file;
    return opts;
}

// The ROMKIT_CHARSET removal and then the changes of run_options::env,
// applied to an environment's "NAME=value" entries; names(entry, name)
// says whether an entry is that variable's, by the host's rule for case.
void apply_environment_changes(std::vector<std::string> &env, const std::vector<std::string> &changes,
                               bool (*names)(std::string_view entry, std::string_view name));

tool_result run_tool(const std::string &exe, const std::vector<std::string> &args,
                     const run_options &opts = {});

// A fresh directory, removed with everything in it at the end.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    // The name in the directory, as the host's calls take it (bytes; the
    // ANSI code page on Windows).
    std::string operator/(const std::string &name) const;

    void write(const std::string &name, const std::string &bytes) const;
    std::string read(const std::string &name) const;
    bool exists(const std::string &name) const;
    // Names of everything in the directory, sorted.
    std::vector<std::string> names() const;

    tool_result run(const std::string &exe, const std::vector<std::string> &args) const
    {
        run_options opts;
        opts.cwd = path_.string();
        return run_tool(exe, args, opts);
    }
    tool_result run(const std::string &exe, const std::vector<std::string> &args,
                    run_options opts) const
    {
        opts.cwd = path_.string();
        return run_tool(exe, args, opts);
    }

private:
    std::filesystem::path path_;
};

// Opens a file as open(2) does with these flags (O_RDONLY, O_WRONLY, O_RDWR,
// O_CREAT, O_TRUNC, O_APPEND, O_NONBLOCK): a descriptor, or a HANDLE on
// Windows, that a stream can attach; no_descriptor when it fails.
kit::host::descriptor open_fd(const std::string &path, int flags);

// A pipe of the test process: ends[0] reads, ends[1] writes.  With
// reads_never_wait, a read of an empty pipe fails at once.
bool make_pipe(kit::host::descriptor ends[2], bool reads_never_wait = false);

// Descriptors of the test process whose every write, or every read, fails.
kit::host::descriptor open_failing_output();
kit::host::descriptor open_failing_input();

// Makes a file read-only by the host's meaning: the owner write bit
// cleared on POSIX (whatever else the mode allows), the read-only attribute
// set on Windows.
bool make_read_only(const std::string &path);

// Keeps a file from being read while it lives: its read bits cleared on
// POSIX (which root reads anyway: holds() is then false), opened with no
// sharing on Windows.
class unreadable_file {
public:
    explicit unreadable_file(const std::string &path);
    ~unreadable_file();
    unreadable_file(const unreadable_file &) = delete;
    unreadable_file &operator=(const unreadable_file &) = delete;
    bool holds() const { return holds_; }

private:
    kit::host::descriptor held_ = kit::host::no_descriptor;
    bool holds_ = false;
};

// An input that is a pipe, which a tool can read only once: a FIFO in dir
// on POSIX, a named pipe of the test process on Windows.  A writer of its
// own gives it the pieces, pause_ms apart, once a tool opens it, then
// closes it.  path() is the name to give the tool (run in dir).  When it
// goes, a pause is cut short and the pieces not yet written are dropped,
// so that a long pause can hold a tool mid-run that a test then stops.
class pipe_input {
public:
    pipe_input(const temp_dir &dir, const std::string &name, std::vector<std::string> pieces, int pause_ms = 0);
    ~pipe_input();
    pipe_input(const pipe_input &) = delete;
    pipe_input &operator=(const pipe_input &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
    struct writer;
    writer *writer_;
};

// Sets (a value) or removes (nullopt) a variable of the test process.
void set_env(const char *name, const std::optional<std::string> &value);

struct child_result {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs body in a child process whose standard output and error go to files
// in dir, without ROMKIT_CHARSET; body is to end the process itself (a
// return ends it with 99).  On POSIX the child is forked.  Windows cannot
// fork: the test's program runs again for this one test, and body runs
// there at the same call (the count of calls tells which), where every
// temp_dir names the directory of the same number here.  Between two calls
// a test takes what the first returned with EXPECT, not ASSERT, so that
// the second is reached again.
child_result run_in_child(const temp_dir &dir, const std::function<void()> &body);

// n bytes of deterministic pseudo-random data.
std::string random_bytes(std::size_t n, unsigned seed = 1);

// Writes a file that must be written whole; fails the test otherwise.
void write_file(const std::string &path, const std::string &bytes);
std::string read_file(const std::string &path);

}  // namespace kit::testing

#endif

// Running the kit's executables in a temporary directory and reading back
// exact bytes.
#ifndef KIT_TEST_RUN_TOOL_HPP
#define KIT_TEST_RUN_TOOL_HPP

#include <fcntl.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kit::testing {

struct tool_result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;  // standard output bytes
    std::string err;  // standard error bytes
    std::string shown;  // what the pseudo-terminal received (run_options::on_terminal)
};

struct run_options {
    std::string cwd;          // empty: the current directory
    std::string stdout_file;  // non-empty: standard output goes there (e.g. /dev/full)
    int stdout_file_flags = O_WRONLY | O_CREAT | O_TRUNC;  // O_APPEND for ">>"
    std::vector<int> closed;  // standard descriptors the tool starts without
    // A reader that goes away after this many bytes, as "| head -c N" does.
    std::size_t stdout_limit = SIZE_MAX;
    std::size_t stderr_limit = SIZE_MAX;
    bool stdout_nonblocking = false;  // O_NONBLOCK on the pipe the tool writes
    int read_delay_ms = 0;            // a slow reader: waits before reading
    int timeout_ms = 60000;           // of silence, after which the tool is killed
    // Changes to the tool's environment, in order: "NAME=value" sets,
    // "NAME" removes.  ROMKIT_CHARSET is always removed first, so that a
    // developer's own setting cannot change what the tests see.
    std::vector<std::string> env;
    // Standard descriptors that share one pseudo-terminal, as a user's
    // shell gives them; the others stay pipes.
    std::vector<int> on_terminal;
    // RLIMIT_FSIZE for the tool, with SIGXFSZ ignored, so that a write past
    // the limit fails with EFBIG as on a full disk.
    std::uint64_t file_size_limit = UINT64_MAX;
};

// Standard output into a file (a device such as /dev/full, say).
inline run_options stdout_to(const std::string &file)
{
    run_options opts;
    opts.stdout_file = file;
    return opts;
}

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
    std::string operator/(const std::string &name) const { return (path_ / name).string(); }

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

// n bytes of deterministic pseudo-random data.
std::string random_bytes(std::size_t n, unsigned seed = 1);

// Writes a file that must be written whole; fails the test otherwise.
void write_file(const std::string &path, const std::string &bytes);
std::string read_file(const std::string &path);

}  // namespace kit::testing

#endif

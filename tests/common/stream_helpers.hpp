// Small helpers shared by the stream-layer tests.
#ifndef KIT_TEST_STREAM_HELPERS_HPP
#define KIT_TEST_STREAM_HELPERS_HPP

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "run_tool.hpp"
#include "streams.hpp"

namespace kit::testing {

inline int open_fd(const std::string &path, int flags)
{
    return ::open(path.c_str(), flags | O_CLOEXEC, 0666);
}

// Everything the stream still delivers, through read() in odd-sized pieces.
inline std::string read_rest(kit::stream &s)
{
    std::string all;
    char piece[1000];
    while (std::size_t n = s.read(piece, sizeof piece))
        all.append(piece, n);
    return all;
}

// Compares bytes without the line diff that gtest would build for large
// texts: the first difference and its surroundings are what helps.
inline ::testing::AssertionResult same_bytes(const std::string &got, const std::string &want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    std::size_t from = i < 8 ? 0 : i - 8;
    return ::testing::AssertionFailure()
           << "sizes " << got.size() << " and " << want.size() << ", first difference at " << i
           << ": got " << ::testing::PrintToString(got.substr(from, 24)) << ", want "
           << ::testing::PrintToString(want.substr(from, 24));
}

struct child_result {
    int status = -1;
    std::string out;  // file descriptor 1
    std::string err;  // file descriptor 2
};

// Runs body in a forked child whose standard output and error go to files
// in dir; body is to end the process itself (a return ends it with 99).
inline child_result run_in_child(const temp_dir &dir, const std::function<void()> &body)
{
    pid_t pid = fork();
    if (pid == 0) {
        int out = open_fd(dir / "child.out", O_WRONLY | O_CREAT | O_TRUNC);
        int err = open_fd(dir / "child.err", O_WRONLY | O_CREAT | O_TRUNC);
        dup2(out, 1);
        dup2(err, 2);
        // As for the tools: a developer's own ROMKIT_CHARSET must not
        // change what init_console() chooses here.
        unsetenv("ROMKIT_CHARSET");
        body();
        _exit(99);
    }
    child_result r;
    int st = 0;
    if (pid < 0 || waitpid(pid, &st, 0) != pid)
        return r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = dir.read("child.out");
    r.err = dir.read("child.err");
    return r;
}

}  // namespace kit::testing

#endif

// The stream layer's host calls on POSIX: file descriptors.
#include "host/host_io.hpp"

#include <optional>

#include "host/file_id_posix.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kit::host {

const std::string_view own_line_end = "\n";

std::ptrdiff_t read_some(descriptor d, void *dst, std::size_t n)
{
    for (;;) {
        ssize_t r = ::read(static_cast<int>(d), dst, n);
        if (r >= 0 || errno != EINTR)
            return r < 0 ? -1 : r;
    }
}

namespace {

// A descriptor left non-blocking by the parent process is waited on, not
// taken for a failing one.
void wait_until_writable(int fd)
{
    pollfd p = {fd, POLLOUT, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace

write_outcome write_all(descriptor d, const unsigned char *src, std::size_t n, bool)
{
    const int fd = static_cast<int>(d);
    while (n > 0) {
        ssize_t r = ::write(fd, src, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_until_writable(fd);
            continue;
        }
        if (r < 0 && errno == EPIPE)
            return write_outcome::reader_gone;
        if (r <= 0)
            return write_outcome::failed;
        src += r;
        n -= static_cast<std::size_t>(r);
    }
    return write_outcome::done;
}

bool write_all_at(descriptor d, std::uint64_t offset, const unsigned char *src, std::size_t n)
{
    while (n > 0) {
        ssize_t r = ::pwrite(static_cast<int>(d), src, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        src += r;
        offset += static_cast<std::uint64_t>(r);
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool read_all_at(descriptor d, std::uint64_t offset, unsigned char *dst, std::size_t n)
{
    while (n > 0) {
        ssize_t r = ::pread(static_cast<int>(d), dst, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        dst += r;
        offset += static_cast<std::uint64_t>(r);
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool set_size(descriptor d, std::uint64_t size)
{
    return ::ftruncate(static_cast<int>(d), static_cast<off_t>(size)) == 0;
}

bool seek_to_start(descriptor d)
{
    return ::lseek(static_cast<int>(d), 0, SEEK_SET) == 0;
}

bool close(descriptor d)
{
    return ::close(static_cast<int>(d)) == 0 || errno == EINTR;
}

bool is_terminal(descriptor d)
{
    return isatty(static_cast<int>(d)) == 1;
}

bool is_regular_file(descriptor d)
{
    struct stat st;
    return fstat(static_cast<int>(d), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::uint64_t> regular_file_size(descriptor d)
{
    struct stat st;
    if (fstat(static_cast<int>(d), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<file_stamp> regular_file_stamp(descriptor d)
{
    struct stat st;
    if (fstat(static_cast<int>(d), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stamp_of(st);
}

bool same_file_or_pipe(descriptor a, descriptor b)
{
    struct stat sa, sb;
    return fstat(static_cast<int>(a), &sa) == 0 && fstat(static_cast<int>(b), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

descriptor standard_descriptor(int which)
{
    return which;
}

bool is_standard(descriptor d)
{
    return d >= 0 && d <= 2;
}

void prepare_process()
{
    // A closed standard descriptor gets /dev/null, so that the first file
    // the tool opens cannot take a console's number and receive its texts.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        note_started_without(fd);
        // The lowest free number: this one, as the lower ones are open.
        int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd != fd)
            _exit(1);  // no safe place for the texts; nothing written yet
    }
    // A reader that goes away is a failed write (data) or a dropped console
    // (texts), never a signal death: every status stays 0 or 1.  A
    // file-size limit is a full disk, so its signal must not end the run
    // before the temporary file is removed.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void end_process(int status)
{
    _exit(status);
}

std::int64_t monotonic_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::size_t user_text_to_utf8(std::string_view &text, char *out, std::size_t room)
{
    // The host's names are bytes, shown as typed.
    std::size_t n = std::min(text.size(), room);
    std::memcpy(out, text.data(), n);
    text.remove_prefix(n);
    return n;
}

}  // namespace kit::host

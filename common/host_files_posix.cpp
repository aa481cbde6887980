// The converters' data files on POSIX: open(2) and the inode.
#include "host_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "file_names.hpp"

namespace kit {
namespace {

file_id id_of(const struct stat &st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), S_ISREG(st.st_mode)};
}

int open_retrying(const char *path, int flags, mode_t perm = 0)
{
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, perm);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Read-only is the owner write bit, whatever kind of file it is, tested
// before the open: root could write to it anyway, and opening a FIFO would
// wait for a reader first.
bool is_read_only(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// The directory part of a host path, "." when there is none.
std::string directory_of(const std::string &path)
{
    std::size_t sep = path.rfind('/');
    if (sep == std::string::npos)
        return ".";
    return sep == 0 ? "/" : path.substr(0, sep);
}

}  // namespace

file_id file_id_of(host::descriptor fd)
{
    struct stat st;
    return fstat(static_cast<int>(fd), &st) == 0 ? id_of(st) : file_id{};
}

bool names_same_file(std::string_view a, std::string_view b)
{
    std::string pa = host_path(a);
    std::string pb = host_path(b);
    struct stat sa, sb;
    bool a_exists = stat(pa.c_str(), &sa) == 0;
    bool b_exists = stat(pb.c_str(), &sb) == 0;
    if (a_exists || b_exists)
        return a_exists && b_exists && same_file(id_of(sa), id_of(sb));
    // Neither exists yet: one file when both would be made under the same
    // name in the same directory.
    std::string_view last_a = std::string_view(pa).substr(pa.rfind('/') + 1);
    std::string_view last_b = std::string_view(pb).substr(pb.rfind('/') + 1);
    return last_a == last_b && stat(directory_of(pa).c_str(), &sa) == 0 &&
           stat(directory_of(pb).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

namespace {

// A descriptor that passed its checks becomes the stream of a data file; one
// that did not is closed.
bool take_or_close(stream &s, int fd, bool refused, const struct stat &st, stream_mode mode, file_id *id)
{
    if (refused) {
        ::close(fd);
        return false;
    }
    if (id)
        *id = id_of(st);
    s.attach(fd, mode);
    s.exit_on_fault();
    return true;
}

}  // namespace

bool open_input(stream &s, std::string_view typed, stream_mode mode, file_id *id)
{
    std::string path = host_path(typed);
    int fd = open_retrying(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st;
    const bool refused = fstat(fd, &st) != 0 || S_ISDIR(st.st_mode);
    return take_or_close(s, fd, refused, st, mode, id);
}

bool open_output(stream &s, std::string_view typed, stream_mode mode,
                 std::initializer_list<file_id> inputs, file_id *id)
{
    std::string path = host_path(typed);
    if (is_read_only(path))
        return false;
    // Open without cutting: the file is looked at before anything is lost.
    int fd = open_retrying(path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    bool refused = fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0;
    for (const file_id &in : inputs)
        refused = refused || same_file(in, id_of(st));
    if (!refused && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)
        refused = true;
    return take_or_close(s, fd, refused, st, mode, id);
}

}  // namespace kit

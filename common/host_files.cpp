/*
 * Opens files by their typed names and attaches them to streams. Each opener converts the name
 * with host_path(), checks the open descriptor with fstat(), and attaches it only when every check
 * has passed; on a refusal it closes the descriptor and returns false. The file_id taken from an
 * input can be handed to open_output(), which then refuses to write over that input.
 */
#include "host_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "file_names.hpp"
#include "sjis_text.hpp"

namespace kit {
namespace {

file_id id_of(const struct stat &st)
{
    return {st.st_dev, st.st_ino, S_ISREG(st.st_mode)};
}

// Only regular files can match, so a terminal or /dev/null may be input and output at once.
bool same_file(const file_id &a, const file_id &b)
{
    return a.regular && b.regular && a.dev == b.dev && a.ino == b.ino;
}

int open_retrying(const char *path, int flags, mode_t perm = 0)
{
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, perm);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

bool open_input(stream &s, std::string_view typed, stream_mode mode, file_id *id)
{
    std::string path = host_path(typed);
    int fd = open_retrying(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (id)
        *id = id_of(st);
    s.attach(fd, mode);
    s.exit_on_fault();
    return true;
}

bool open_output(stream &s, std::string_view typed, stream_mode mode,
                 std::initializer_list<file_id> inputs, file_id *id)
{
    std::string path = host_path(typed);
    // Open without cutting: the file is looked at before anything is lost.
    int fd = open_retrying(path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    // The owner's write bit is tested as well because root can open a read-only file for writing.
    bool refused = fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
                   (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0);
    for (const file_id &in : inputs)
        refused = refused || same_file(in, id_of(st));
    // Cut only after every check has passed, so a refused file keeps its contents; pipes and
    // devices have no length to cut.
    if (!refused && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)
        refused = true;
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

void exit_cannot_open(std::string_view typed)
{
    exit_with({typed, text::cannot_open_tail}, 1);
}

}  // namespace kit

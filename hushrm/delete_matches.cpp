#include "delete_matches.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "file_names.hpp"
#include "wildcard.hpp"

namespace hushrm {
namespace {

constexpr bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Regular and owner-writable: read-only is the owner write bit, tested here
// because root could otherwise delete the file.
bool is_deletable(const struct stat &st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
}

// Opens the entry itself, never what a symbolic link put in its place
// points to; O_PATH needs no permission on the file, so a write-only file
// is looked at as well.
int open_entry(int dir_fd, const char *name)
{
#ifdef O_PATH
    return openat(dir_fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
#else
    return openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
#endif
}

// True while the name still holds the deletable file that was listed.
bool still_the_listed_file(int dir_fd, const char *name, dev_t dev, ino_t ino)
{
    const int fd = open_entry(dir_fd, name);
    if (fd < 0)
        return false;
    struct stat st;
    const bool same = fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino && is_deletable(st);
    close(fd);
    return same;
}

}  // namespace

std::size_t directory_prefix_length(std::string_view pattern)
{
    std::size_t sep = kit::last_separator(pattern);
    if (sep != std::string_view::npos)
        return sep + 1;
    std::size_t colon = pattern.rfind(':');
    return colon == std::string_view::npos ? 0 : colon + 1;
}

bool names_drive(std::string_view pattern)
{
    if (pattern.size() >= 2 && is_ascii_letter(pattern[0]) && pattern[1] == ':')
        return true;
    // With no separator a prefix ending in ":" can only be a drive; a longer
    // text before the ":" was never a valid one either.
    return kit::last_separator(pattern) == std::string_view::npos &&
           pattern.find(':') != std::string_view::npos;
}

listed_files::~listed_files()
{
    if (dir_fd_ >= 0)
        close(dir_fd_);
}

listed_files list_matches(std::string_view pattern)
{
    listed_files listed;
    if (names_drive(pattern))
        return listed;
    const std::size_t prefix = directory_prefix_length(pattern);
    const std::string_view last = pattern.substr(prefix);
    // No file has an empty name.
    if (last.empty())
        return listed;
    const std::string path = prefix == 0 ? std::string(".") : kit::host_path(pattern.substr(0, prefix));
    // Every lookup and deletion goes through the directory's descriptor, so
    // none can leave the directory named.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return listed;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return listed;
    }
    listed.dir_fd_ = dup(fd);
    // The whole list is taken before the first deletion, so that deleting
    // never disturbs the listing.
    while (const dirent *e = readdir(dir)) {
        const std::string_view name = e->d_name;
        struct stat st;
        // Hidden on this host; also keeps "." and ".." out.
        if (name.front() == '.' || !wildcard_match(last, name))
            continue;
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && is_deletable(st))
            listed.files_.push_back({std::string(name), st.st_dev, st.st_ino});
    }
    closedir(dir);
    // In inode order the file system finds what it frees side by side.
    std::sort(listed.files_.begin(), listed.files_.end(),
              [](const listed_files::file &a, const listed_files::file &b) { return a.ino < b.ino; });
    return listed;
}

void delete_listed(const listed_files &listed)
{
    for (const listed_files::file &f : listed.files_)
        if (still_the_listed_file(listed.dir_fd_, f.name.c_str(), f.dev, f.ino))
            unlinkat(listed.dir_fd_, f.name.c_str(), 0);
}

void delete_matches(std::string_view pattern)
{
    delete_listed(list_matches(pattern));
}

}  // namespace hushrm

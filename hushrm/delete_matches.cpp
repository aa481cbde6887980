#include "delete_matches.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "file_names.hpp"
#include "wildcard.hpp"

namespace hushrm {
namespace {

constexpr bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Owns the directory for one pattern; every lookup and deletion goes
// through its descriptor, so none can leave the directory named.
class directory {
public:
    explicit directory(const std::string &path)
    {
        int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        dir_ = fdopendir(fd);
        if (!dir_)
            close(fd);
    }
    ~directory()
    {
        if (dir_)
            closedir(dir_);
    }
    directory(const directory &) = delete;
    directory &operator=(const directory &) = delete;

    bool is_open() const { return dir_ != nullptr; }
    int fd() const { return dirfd(dir_); }

    // The whole list is taken before the first deletion, so that deleting
    // never disturbs the listing.  Names are kept NUL-terminated in one
    // buffer.
    std::string matching_names(std::string_view last)
    {
        std::string names;
        while (const dirent *e = readdir(dir_)) {
            std::string_view name = e->d_name;
            // Hidden on this host; also keeps "." and ".." out.
            if (name.front() == '.')
                continue;
            if (wildcard_match(last, name)) {
                names += name;
                names += '\0';
            }
        }
        return names;
    }

private:
    DIR *dir_ = nullptr;
};

// Read-only is the owner write bit, tested here because root could
// otherwise delete the file.
bool is_deletable(int dir_fd, const char *name)
{
    struct stat st;
    if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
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

void delete_matches(std::string_view pattern)
{
    if (names_drive(pattern))
        return;
    std::size_t prefix = directory_prefix_length(pattern);
    std::string_view last = pattern.substr(prefix);
    // No file has an empty name.
    if (last.empty())
        return;
    directory dir(prefix == 0 ? std::string(".") : kit::host_path(pattern.substr(0, prefix)));
    if (!dir.is_open())
        return;
    std::string names = dir.matching_names(last);
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const char *name = names.c_str() + at;
        if (is_deletable(dir.fd(), name))
            unlinkat(dir.fd(), name, 0);
    }
}

}  // namespace hushrm

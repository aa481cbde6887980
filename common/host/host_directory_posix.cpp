// The wildcard delete's directory on POSIX: every lookup and deletion goes through the
// directory's descriptor, so none can leave the directory named.
#include "host/host_directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include "host/host_paths.hpp"
#include "host/file_id_posix.hpp"

namespace kit {
namespace {

// Regular and owner-writable: read-only is the owner write bit, tested here
// because root could otherwise delete the file.
bool is_deletable(const struct stat &st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
}

// The entry itself, never what a symbolic link put in its place points
// to; it needs no permission on the file, so a write-only file is looked at
// as well.
bool look_at_entry(int dir_fd, const char *name, struct stat &st)
{
    return fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// File systems whose directory entries give each file's type and inode
// number as a status of it would (d_type, d_ino): ext2/3/4, XFS, Btrfs,
// tmpfs.  Elsewhere (overlayfs, FUSE, network file systems) an entry's
// number may be another than its file's.
bool listing_gives_ids(int dir_fd)
{
#ifdef __linux__
    struct statfs fs;
    if (fstatfs(dir_fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0x01021994:  // tmpfs
        return true;
    default:
        return false;
    }
#else
    (void)dir_fd;
    return false;
#endif
}

// Whether the entry is the listed file, still ordinary and writable.
bool still_listed_file(int dir_fd, const directory_listing::entry &listed)
{
    struct stat st;
    return look_at_entry(dir_fd, listed.name.c_str(), st) && is_deletable(st) && same_file(id_of(st), listed.id);
}

}  // namespace

struct directory_listing::state {
    int dir_fd = -1;     // kept for the deletions
    DIR *dir = nullptr;  // while listing
    const dirent *current = nullptr;
    // The listing takes each file's id from its entry, and leaves the
    // test of writable to the one status call before its deletion.
    bool ids_from_entries = false;
    std::uint64_t volume = 0;
};

directory_listing::directory_listing(std::string_view typed) : state_(std::make_unique<state>())
{
    // This host has no drives or devices for a prefix to name; A:/ is a
    // directory named "A:".
    if (names_drive(typed))
        return;
    const std::string path = typed.empty() ? std::string(".") : host_path(typed);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    state_->dir = fdopendir(fd);
    if (!state_->dir) {
        close(fd);
        return;
    }
    state_->dir_fd = dup(fd);
    struct stat st;
    if (state_->dir_fd >= 0 && fstat(fd, &st) == 0 && listing_gives_ids(fd)) {
        state_->ids_from_entries = true;
        state_->volume = static_cast<std::uint64_t>(st.st_dev);
    }
}

directory_listing::directory_listing(directory_listing &&other) noexcept = default;

directory_listing::~directory_listing()
{
    if (!state_)
        return;
    if (state_->dir)
        closedir(state_->dir);
    if (state_->dir_fd >= 0)
        close(state_->dir_fd);
}

bool directory_listing::is_open() const
{
    return state_ && state_->dir_fd >= 0;
}

bool directory_listing::next_candidate(std::string_view &name)
{
    if (!state_->dir)
        return false;
    while (const dirent *e = readdir(state_->dir)) {
        state_->current = e;
        name = e->d_name;
        // Hidden on this host; also keeps "." and ".." out.
        if (name.front() != '.')
            return true;
    }
    closedir(state_->dir);
    state_->dir = nullptr;
    return false;
}

bool directory_listing::identify(std::string_view name, file_id &id) const
{
    if (state_->ids_from_entries && state_->current->d_type != DT_UNKNOWN) {
        if (state_->current->d_type != DT_REG)
            return false;
        // A regular file in the directory is on the directory's device.
        id = {state_->volume, static_cast<std::uint64_t>(state_->current->d_ino), true};
        return true;
    }
    struct stat st;
    if (!look_at_entry(state_->dir_fd, std::string(name).c_str(), st) || !is_deletable(st))
        return false;
    id = id_of(st);
    return true;
}

void directory_listing::delete_if_unchanged(const entry &listed) const
{
    if (!is_open())
        return;
    // A status call by name sees what a descriptor opened on the entry
    // would: either leaves only the instant before unlinkat.
    if (still_listed_file(state_->dir_fd, listed))
        unlinkat(state_->dir_fd, listed.name.c_str(), 0);
}

bool directory_listing::would_delete(const entry &listed) const
{
    return is_open() && still_listed_file(state_->dir_fd, listed);
}

bool names_ignore_ascii_case()
{
    return false;
}

}  // namespace kit

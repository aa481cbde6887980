// Finding and deleting what one pattern matches, in place of the DOS find
// and delete services.
#ifndef HUSHRM_DELETE_MATCHES_HPP
#define HUSHRM_DELETE_MATCHES_HPP

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hushrm {

// Where the directory prefix ends: right after the last "\" or "/" (a 0x5C
// that is the second byte of a double-byte character is none), else right
// after the last ":", else 0.
std::size_t directory_prefix_length(std::string_view pattern);

// A drive letter and ":" at the start, or a prefix that is a drive
// designator.  This host has no drives, so such a pattern finds nothing.
bool names_drive(std::string_view pattern);

// The ordinary files in the directory that the pattern names whose name its
// last component matches: regular files not named with a leading "." and
// not read-only (owner write bit clear, whoever runs the tool), each with
// the file it was when listed.
class listed_files {
public:
    listed_files() = default;
    listed_files(listed_files &&other) noexcept : dir_fd_(other.dir_fd_), files_(std::move(other.files_))
    {
        other.dir_fd_ = -1;
    }
    listed_files &operator=(listed_files &&) = delete;
    ~listed_files();

    std::size_t size() const { return files_.size(); }

private:
    struct file {
        std::string name;
        dev_t dev;
        ino_t ino;
    };

    friend listed_files list_matches(std::string_view pattern);
    friend void delete_listed(const listed_files &listed);

    int dir_fd_ = -1;
    std::vector<file> files_;
};

listed_files list_matches(std::string_view pattern);

// Deletes each listed name that still holds the file it was listed as (the
// same device and inode, still regular and writable), looked at through a
// descriptor that does not follow a symbolic link: a file that someone put
// in its place after the listing is left alone, but for the instant
// between that look and the unlink itself.  Every failure is silent.
void delete_listed(const listed_files &listed);

// list_matches(), then delete_listed().
void delete_matches(std::string_view pattern);

}  // namespace hushrm

#endif

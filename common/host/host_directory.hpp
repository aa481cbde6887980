// One directory's ordinary files, listed and deleted by the host's rules.
//
// An ordinary file is what a wildcard delete may take: on POSIX a regular
// file whose name does not begin with "." (hidden); on Windows a file with
// neither the hidden nor the system attribute that is no directory and no
// reparse point (a symbolic link or junction).  A read-only one (owner write
// bit clear on POSIX, whoever runs the tool; the read-only attribute on
// Windows) is never deleted, nor shown by a dry run.
//
// One header, one implementation file per host: host_directory_posix.cpp
// and host_directory_windows.cpp.
#ifndef KIT_HOST_DIRECTORY_HPP
#define KIT_HOST_DIRECTORY_HPP

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_files.hpp"

namespace kit {

class directory_listing {
public:
    // The directory part of a pattern as typed, up to and with its last
    // separator or drive ":"; empty for the current directory.  A drive
    // (A:, A:\SUB\) is a real one on Windows.  POSIX has none: there a part
    // without a separator that ends at a ":" opens nothing, and one with a
    // separator (A:/, x:y\) names a directory of that name.
    explicit directory_listing(std::string_view typed);
    ~directory_listing();
    directory_listing(directory_listing &&other) noexcept;
    directory_listing &operator=(directory_listing &&) = delete;
    directory_listing(const directory_listing &) = delete;

    bool is_open() const;

    // A file as it was listed: its name and which file it was.
    struct entry {
        std::string name;
        file_id id;
    };

    // The directory's ordinary files whose names keep(name) accepts, each
    // with the file it was when listed, in the order of their index, where
    // the file system frees neighbours together.  The whole list is taken
    // before the caller deletes anything, so that deleting never disturbs
    // the listing.  A read-only file may be listed where the host learns
    // it only by a status call (POSIX, from a listing that names each
    // file): the one before its deletion, which leaves it.
    template <class Keep>
    std::vector<entry> ordinary_files(Keep keep)
    {
        std::vector<entry> files;
        for (std::string_view name; next_candidate(name);) {
            file_id id;
            if (keep(name) && identify(name, id))
                files.push_back({std::string(name), id});
        }
        std::sort(files.begin(), files.end(), [](const entry &a, const entry &b) { return a.id.index < b.id.index; });
        return files;
    }

    // Deletes the listed name while it still holds the file it was listed
    // as, still ordinary and writable: a file that someone put in its place
    // since is left alone.  Every failure is silent.
    void delete_if_unchanged(const entry &listed) const;
    // True where delete_if_unchanged() would delete now (a dry run's list).
    bool would_delete(const entry &listed) const;

private:
    // The next entry that its name or listed attributes do not rule out;
    // false after the last.  The name stays valid until the next call.
    bool next_candidate(std::string_view &name);
    // Which file the name holds now, when it is ordinary and writable.
    bool identify(std::string_view name, file_id &id) const;

    // What the host keeps for an open directory; each host file has its own.
    struct state;
    std::unique_ptr<state> state_;
};

// True when the host's names match whatever the case of their ASCII
// letters (Windows), false when case counts (POSIX).
bool names_ignore_ascii_case();

}  // namespace kit

#endif

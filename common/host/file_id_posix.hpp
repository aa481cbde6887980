// Which file a status says it is, for the POSIX host's files.
#ifndef KIT_FILE_ID_POSIX_HPP
#define KIT_FILE_ID_POSIX_HPP

#include <sys/stat.h>

#include "host/host_files.hpp"

namespace kit {

// The device and inode; only a regular file takes part in the same-file test.
inline file_id id_of(const struct stat &st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), S_ISREG(st.st_mode)};
}

inline host::file_stamp stamp_of(const struct stat &st)
{
    constexpr std::int64_t ns = 1000000000;
    return {static_cast<std::uint64_t>(st.st_size), std::int64_t{st.st_mtim.tv_sec} * ns + st.st_mtim.tv_nsec,
            std::int64_t{st.st_ctim.tv_sec} * ns + st.st_ctim.tv_nsec, static_cast<std::uint64_t>(st.st_nlink)};
}

}  // namespace kit

#endif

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

}  // namespace kit

#endif

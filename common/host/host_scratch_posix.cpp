/*
 * Opens a nameless file directly where O_TMPFILE works, and otherwise creates a named one and
 * unlinks it at once, leaving the descriptor to keep its bytes alive.
 */
#include "host/host_scratch.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kit::host {

namespace {

std::string scratch_directory()
{
    const char *dir = getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

}  // namespace

descriptor open_scratch_file()
{
    const std::string dir = scratch_directory();
#ifdef O_TMPFILE
    // Nameless from the start: even SIGKILL leaves nothing behind.
    int fd;
    do
        fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return fd;
#endif
    // Also reached when O_TMPFILE is defined but the open failed, as on file systems lacking it.
    std::string name = dir + "/.scratch-XXXXXX";
    const int made = mkstemp(name.data());
    if (made < 0)
        return no_descriptor;
    unlink(name.c_str());
    fcntl(made, F_SETFD, FD_CLOEXEC);
    return made;
}

}  // namespace kit::host

// A read() for LD_PRELOAD that fails or waits on one file midway, and a
// rename() that fails.
//
// Failing: once KIT_FAIL_READ_AFTER bytes of the file named by
// KIT_FAIL_READ_FILE have been read (over every descriptor and every pass),
// each further read() of it returns -1 with errno EIO; a read() that would
// cross that count is shortened to end on it.  So a test can fail a tool's
// input at any byte, where /proc/self/mem fails only at the first.
//
// Waiting: once KIT_HOLD_READ_AFTER bytes of the file named by
// KIT_HOLD_READ_FILE have been read, counted and shortened the same way,
// the next read() of it first opens the FIFO named by KIT_HOLD_READ_FIFO and
// reads it to its end, once: the test opens the FIFO's other end, which
// tells it the tool is waiting there, changes the file, and closes it.
//
// Renaming: a rename() or renameat2() to a name whose last component is
// KIT_FAIL_RENAME_TO fails with EIO, as on a network mount.  With
// KIT_NO_RENAME_EXCHANGE set, renameat2() refuses RENAME_EXCHANGE with
// EINVAL, as a file system without it does.
//
// Every other descriptor and name works as usual.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using read_function = ssize_t (*)(int, void *, size_t);

read_function real_read()
{
    static const auto real = reinterpret_cast<read_function>(dlsym(RTLD_NEXT, "read"));
    return real;
}

// A file named by the environment, counted from its first read on.
struct target {
    bool known = false;
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    unsigned long long left = 0;

    void find(const char *name_variable, const char *after_variable)
    {
        if (known)
            return;
        known = true;
        const char *name = std::getenv(name_variable);
        const char *after = std::getenv(after_variable);
        struct stat st;
        if (name && after && stat(name, &st) == 0) {
            present = true;
            dev = st.st_dev;
            ino = st.st_ino;
            left = std::strtoull(after, nullptr, 10);
        }
    }

    bool is(int fd) const
    {
        struct stat st;
        return present && fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
    }

    // n shortened so that the count is not crossed.
    size_t within(size_t n) const { return n > left ? static_cast<size_t>(left) : n; }
    void count(ssize_t r)
    {
        if (r > 0)
            left -= static_cast<unsigned long long>(r);
    }
};

target &failing_file()
{
    static target t;
    t.find("KIT_FAIL_READ_FILE", "KIT_FAIL_READ_AFTER");
    return t;
}

target &held_file()
{
    static target t;
    t.find("KIT_HOLD_READ_FILE", "KIT_HOLD_READ_AFTER");
    return t;
}

bool held_once = false;

void wait_for_the_test()
{
    held_once = true;
    const char *fifo = std::getenv("KIT_HOLD_READ_FIFO");
    const int fd = fifo ? open(fifo, O_RDONLY | O_CLOEXEC) : -1;
    char b[64];
    while (fd >= 0 && real_read()(fd, b, sizeof b) > 0) {
    }
    if (fd >= 0)
        close(fd);
}

bool rename_fails(const char *to)
{
    const char *name = std::getenv("KIT_FAIL_RENAME_TO");
    if (!name || !to)
        return false;
    const char *last = std::strrchr(to, '/');
    return std::strcmp(last ? last + 1 : to, name) == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void *buf, size_t n)
{
    target &held = held_file();
    if (!held_once && held.is(fd)) {
        if (held.left == 0)
            wait_for_the_test();
        else {
            const ssize_t r = real_read()(fd, buf, held.within(n));
            held.count(r);
            return r;
        }
    }
    target &t = failing_file();
    if (!t.is(fd))
        return real_read()(fd, buf, n);
    if (t.left == 0) {
        errno = EIO;
        return -1;
    }
    const ssize_t r = real_read()(fd, buf, t.within(n));
    t.count(r);
    return r;
}

extern "C" int rename(const char *from, const char *to)
{
    if (rename_fails(to)) {
        errno = EIO;
        return -1;
    }
    using rename_function = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<rename_function>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

extern "C" int renameat2(int from_dir, const char *from, int to_dir, const char *to, unsigned flags)
{
    if (rename_fails(to)) {
        errno = EIO;
        return -1;
    }
    if ((flags & RENAME_EXCHANGE) != 0 && std::getenv("KIT_NO_RENAME_EXCHANGE")) {
        errno = EINVAL;
        return -1;
    }
    using renameat2_function = int (*)(int, const char *, int, const char *, unsigned);
    static const auto real = reinterpret_cast<renameat2_function>(dlsym(RTLD_NEXT, "renameat2"));
    return real(from_dir, from, to_dir, to, flags);
}

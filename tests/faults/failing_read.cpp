// A read() for LD_PRELOAD that fails on one file midway: once
// KIT_FAIL_READ_AFTER bytes of the file named by KIT_FAIL_READ_FILE have
// been read (over every descriptor and every pass), each further read() of
// it returns -1 with errno EIO; a read() that would cross that count is
// shortened to end on it.  Every other descriptor reads as usual.  So a
// test can fail a tool's input at any byte, where /proc/self/mem fails
// only at the first.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using read_function = ssize_t (*)(int, void *, size_t);

read_function real_read()
{
    static const auto real = reinterpret_cast<read_function>(dlsym(RTLD_NEXT, "read"));
    return real;
}

struct target {
    bool known = false;
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    unsigned long long left = 0;
};

target &failing_file()
{
    static target t;
    if (!t.known) {
        t.known = true;
        const char *name = std::getenv("KIT_FAIL_READ_FILE");
        const char *after = std::getenv("KIT_FAIL_READ_AFTER");
        struct stat st;
        if (name && after && stat(name, &st) == 0) {
            t.present = true;
            t.dev = st.st_dev;
            t.ino = st.st_ino;
            t.left = std::strtoull(after, nullptr, 10);
        }
    }
    return t;
}

bool is_failing_file(int fd)
{
    const target &t = failing_file();
    struct stat st;
    return t.present && fstat(fd, &st) == 0 && st.st_dev == t.dev && st.st_ino == t.ino;
}

}  // namespace

extern "C" ssize_t read(int fd, void *buf, size_t n)
{
    if (!is_failing_file(fd))
        return real_read()(fd, buf, n);
    target &t = failing_file();
    if (t.left == 0) {
        errno = EIO;
        return -1;
    }
    if (n > t.left)
        n = static_cast<size_t>(t.left);
    const ssize_t r = real_read()(fd, buf, n);
    if (r > 0)
        t.left -= static_cast<unsigned long long>(r);
    return r;
}

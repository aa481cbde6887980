/* The least work a tool's job can take: what any implementation must pay.
 *
 *   floor copy IN... -- OUT SIZE [OUT SIZE]...
 *       reads each input once to its end and writes SIZE bytes to each
 *       output, both through one 1 MiB buffer; outputs are cut first.
 *   floor unlink PATTERN
 *       deletes the names in the current directory that match PATTERN
 *       (fnmatch, a leading dot not matched by a wildcard).
 *
 * Plain C on libc, linked as the system links C programs, so that its
 * start-up is that of the smallest program on this machine.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { buffer_size = 1 << 20 };
static unsigned char buffer[buffer_size];

static void fail(const char *what)
{
    perror(what);
    exit(1);
}

static int copy(int argc, char **argv)
{
    int i = 0;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        int fd = open(argv[i], O_RDONLY);
        if (fd < 0)
            fail(argv[i]);
        ssize_t r;
        while ((r = read(fd, buffer, buffer_size)) > 0) {
        }
        if (r < 0)
            fail(argv[i]);
        close(fd);
    }
    for (++i; i + 1 < argc; i += 2) {
        int fd = open(argv[i], O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0)
            fail(argv[i]);
        long long left = atoll(argv[i + 1]);
        while (left > 0) {
            size_t k = left < buffer_size ? (size_t)left : buffer_size;
            ssize_t w = write(fd, buffer, k);
            if (w <= 0)
                fail(argv[i]);
            left -= w;
        }
        if (close(fd) != 0)
            fail(argv[i]);
    }
    return 0;
}

static int unlink_matches(const char *pattern)
{
    DIR *d = opendir(".");
    if (!d)
        fail(".");
    struct dirent *e;
    while ((e = readdir(d)) != NULL)
        if (e->d_type == DT_REG && fnmatch(pattern, e->d_name, FNM_PERIOD) == 0)
            unlinkat(dirfd(d), e->d_name, 0);
    closedir(d);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 3 && strcmp(argv[1], "copy") == 0)
        return copy(argc - 2, argv + 2);
    if (argc == 3 && strcmp(argv[1], "unlink") == 0)
        return unlink_matches(argv[2]);
    fprintf(stderr, "usage: floor copy IN... -- OUT SIZE... | floor unlink PATTERN\n");
    return 2;
}

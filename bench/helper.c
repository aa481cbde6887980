/* The benchmark's untimed chores.
 *
 *   helper image SIZE SEED OUT     a random image, the same bytes for the
 *                                  same SIZE and SEED on every machine
 *   helper files TMP OTHER         in the current directory, F00000.TMP ...
 *                                  and F00000.BIN ... (64 bytes each), made
 *                                  where missing
 *   helper payload HEXFILE OUT     the data bytes of an Intel HEX file's 00
 *                                  records in file order, CR LF or LF, for
 *                                  comparing files whose address records
 *                                  differ
 *   helper halves IMAGE STEP A B   the image's records in two files of
 *                                  interleaved ranges of STEP bytes: Intel
 *                                  HEX (A) of the even ranges, S3 records
 *                                  (B) of the odd ones, 16 bytes a record,
 *                                  CR LF, no start address
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void fail(const char *what)
{
    perror(what);
    exit(1);
}

/* splitmix64: small, fast, and fixed by its definition. */
static uint64_t next(uint64_t *state)
{
    uint64_t z = (*state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

static int image(long long size, uint64_t seed, const char *out)
{
    FILE *f = fopen(out, "wb");
    if (!f)
        fail(out);
    uint64_t state = seed;
    unsigned char block[8];
    for (long long done = 0; done < size; done += 8) {
        uint64_t v = next(&state);
        for (int i = 0; i < 8; ++i)
            block[i] = (unsigned char)(v >> (8 * i));
        size_t k = size - done < 8 ? (size_t)(size - done) : 8;
        if (fwrite(block, 1, k, f) != k)
            fail(out);
    }
    if (fclose(f) != 0)
        fail(out);
    return 0;
}

static void make(const char *name)
{
    if (access(name, F_OK) == 0)
        return;
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    static const char body[64] = "scratch file of a programming run, deleted by the next one....\n";
    if (fd < 0 || write(fd, body, sizeof body) != (ssize_t)sizeof body || close(fd) != 0)
        fail(name);
}

static int files(int tmp, int other)
{
    char name[32];
    for (int i = 0; i < tmp; ++i) {
        snprintf(name, sizeof name, "F%05d.TMP", i);
        make(name);
    }
    for (int i = 0; i < other; ++i) {
        snprintf(name, sizeof name, "F%05d.BIN", i);
        make(name);
    }
    return 0;
}

static int digit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

static int pair(const char *p)
{
    int h = digit(p[0]), l = digit(p[1]);
    return h < 0 || l < 0 ? -1 : h << 4 | l;
}

static int payload(const char *in, const char *out)
{
    FILE *f = fopen(in, "rb");
    FILE *o = fopen(out, "wb");
    if (!f)
        fail(in);
    if (!o)
        fail(out);
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        if (line[0] != ':' || strlen(line) < 11)
            continue;
        int count = pair(line + 1), type = pair(line + 7);
        if (count < 0 || type != 0 || strlen(line) < 11 + 2 * (size_t)count) {
            if (type < 0 || count < 0)
                fprintf(stderr, "payload: bad record: %s", line);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            int b = pair(line + 9 + 2 * i);
            if (b < 0) {
                fprintf(stderr, "payload: bad record: %s", line);
                return 1;
            }
            putc(b, o);
        }
    }
    if (ferror(f) || fclose(o) != 0)
        fail(out);
    fclose(f);
    return 0;
}

static void put_pair(FILE *f, unsigned v, unsigned *sum)
{
    static const char digits[] = "0123456789ABCDEF";
    putc(digits[(v >> 4) & 0xF], f);
    putc(digits[v & 0xF], f);
    *sum += v & 0xFF;
}

static void ihex_record(FILE *f, unsigned address, unsigned type, const unsigned char *data, unsigned n)
{
    unsigned sum = 0;
    putc(':', f);
    put_pair(f, n, &sum);
    put_pair(f, address >> 8, &sum);
    put_pair(f, address, &sum);
    put_pair(f, type, &sum);
    for (unsigned i = 0; i < n; ++i)
        put_pair(f, data[i], &sum);
    put_pair(f, 0x100 - (sum & 0xFF), &sum);
    fputs("\r\n", f);
}

static void s3_record(FILE *f, uint32_t address, const unsigned char *data, unsigned n)
{
    unsigned sum = 0;
    fputs("S3", f);
    put_pair(f, n + 5, &sum);
    for (int i = 3; i >= 0; --i)
        put_pair(f, address >> (8 * i), &sum);
    for (unsigned i = 0; i < n; ++i)
        put_pair(f, data[i], &sum);
    put_pair(f, ~sum, &sum);
    fputs("\r\n", f);
}

static int halves(const char *in, long long step, const char *a_name, const char *b_name)
{
    FILE *f = fopen(in, "rb");
    FILE *a = fopen(a_name, "wb");
    FILE *b = fopen(b_name, "wb");
    if (!f || !a || !b)
        fail("halves");
    unsigned char data[16];
    unsigned upper = 0;
    size_t n;
    for (uint32_t address = 0; (n = fread(data, 1, sizeof data, f)) > 0; address += (uint32_t)n) {
        if ((address / step) % 2 == 0) {
            if (address >> 16 != upper) {
                unsigned char bits[2] = {(unsigned char)(address >> 24), (unsigned char)(address >> 16)};
                upper = address >> 16;
                ihex_record(a, 0, 4, bits, 2);
            }
            ihex_record(a, address & 0xFFFF, 0, data, (unsigned)n);
        } else {
            s3_record(b, address, data, (unsigned)n);
        }
    }
    fputs(":00000001FF\r\n", a);
    /* No end record: a peer takes one of 0 for an entry at 0. */
    if (fclose(a) != 0 || fclose(b) != 0)
        fail("halves");
    fclose(f);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 6 && strcmp(argv[1], "halves") == 0)
        return halves(argv[2], atoll(argv[3]), argv[4], argv[5]);
    if (argc == 5 && strcmp(argv[1], "image") == 0)
        return image(atoll(argv[2]), strtoull(argv[3], NULL, 0), argv[4]);
    if (argc == 4 && strcmp(argv[1], "files") == 0)
        return files(atoi(argv[2]), atoi(argv[3]));
    if (argc == 4 && strcmp(argv[1], "payload") == 0)
        return payload(argv[2], argv[3]);
    fprintf(stderr, "usage: helper image SIZE SEED OUT | files TMP OTHER | payload HEXFILE OUT | halves IMAGE STEP A B\n");
    return 2;
}

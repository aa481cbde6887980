/* Times whole commands side by side.
 *
 *   runner [-r ROUNDS] [-w WARMUP] [-C DIR] -- NAME PROG ARG... [:: NAME PROG ARG...]...
 *
 * Every round runs each command once; the order is rotated by one from one
 * round to the next, so that no command always follows the same one (the
 * one before may leave dirty pages or a cold cache behind).  A command may
 * be a chain of programs, "PROG ARG... + PROG ARG...", timed as one.  The
 * name "@prepare" makes a command that runs, untimed, before every timed
 * run (recreating files that the command under test deletes).
 *
 * PROG is run as given (no PATH search, no shell: both would be timed too),
 * with standard input, output and error on /dev/null.  Wall time is taken
 * around spawn and reap; CPU time (user + system) and the peak resident
 * size come from wait4().  A change that trades one for the other (work
 * moved to another core) shows as wall time down and CPU time up.
 *
 * One line per command on standard output:
 *   NAME RUNS MIN_US MEDIAN_US MAX_US CPU_MIN_US CPU_MEDIAN_US MAXRSS_KIB FAILED_RUNS
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { max_commands = 16, max_links = 4 };

struct command {
    const char *name;
    char **argv[max_links]; /* each NULL-terminated, in place in our argv */
    int links;
    double *wall_us;
    double *cpu_us;
    long max_rss_kib;
    int failed;
};

static posix_spawn_file_actions_t quiet;

static double now_us(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

static double tv_us(struct timeval tv)
{
    return tv.tv_sec * 1e6 + tv.tv_usec;
}

/* Runs one program to its end; returns 0 when it exited 0. */
static int run_one(char **argv, struct rusage *ru)
{
    pid_t pid;
    int err = posix_spawn(&pid, argv[0], &quiet, NULL, argv, environ);
    if (err != 0) {
        fprintf(stderr, "runner: cannot start %s: %s\n", argv[0], strerror(err));
        exit(2);
    }
    int status;
    while (wait4(pid, &status, 0, ru) < 0)
        if (errno != EINTR) {
            perror("runner: wait4");
            exit(2);
        }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

/* Runs a chain; wall and CPU time are the sums, RSS the largest. */
static int run_command(struct command *c, double *wall, double *cpu, long *rss)
{
    int failed = 0;
    *wall = *cpu = 0;
    *rss = 0;
    for (int i = 0; i < c->links; ++i) {
        struct rusage ru;
        double t0 = now_us();
        failed |= run_one(c->argv[i], &ru);
        *wall += now_us() - t0;
        *cpu += tv_us(ru.ru_utime) + tv_us(ru.ru_stime);
        if (ru.ru_maxrss > *rss)
            *rss = ru.ru_maxrss;
    }
    return failed;
}

static int by_value(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(double *v, int n)
{
    qsort(v, (size_t)n, sizeof *v, by_value);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

static void usage(void)
{
    fprintf(stderr, "usage: runner [-r ROUNDS] [-w WARMUP] [-C DIR] -- NAME PROG ARG... [:: NAME ...]...\n");
    exit(2);
}

int main(int argc, char **argv)
{
    int rounds = 10, warmup = 1;
    const char *dir = NULL;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (i + 1 >= argc)
            usage();
        if (strcmp(argv[i], "-r") == 0)
            rounds = atoi(argv[++i]);
        else if (strcmp(argv[i], "-w") == 0)
            warmup = atoi(argv[++i]);
        else if (strcmp(argv[i], "-C") == 0)
            dir = argv[++i];
        else
            usage();
    }
    if (i >= argc || rounds < 1 || warmup < 0)
        usage();
    ++i;

    struct command commands[max_commands];
    struct command prepare = {0};
    int n = 0;
    while (i < argc) {
        if (n == max_commands || i + 1 >= argc)
            usage();
        struct command c = {0};
        c.name = argv[i++];
        c.argv[c.links++] = &argv[i];
        for (; i < argc && strcmp(argv[i], "::") != 0; ++i)
            if (strcmp(argv[i], "+") == 0) {
                if (c.links == max_links || i + 1 >= argc)
                    usage();
                argv[i] = NULL;
                c.argv[c.links++] = &argv[i + 1];
            }
        if (i < argc)
            argv[i++] = NULL;
        if (strcmp(c.name, "@prepare") == 0)
            prepare = c;
        else
            commands[n++] = c;
    }
    if (n == 0)
        usage();
    if (dir && chdir(dir) != 0) {
        perror(dir);
        return 2;
    }

    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&quiet, 1, 2);

    for (int k = 0; k < n; ++k) {
        commands[k].wall_us = calloc((size_t)rounds, sizeof(double));
        commands[k].cpu_us = calloc((size_t)rounds, sizeof(double));
    }

    for (int r = -warmup; r < rounds; ++r) {
        for (int j = 0; j < n; ++j) {
            struct command *c = &commands[((r + warmup) + j) % n];
            double wall, cpu, scratch_wall, scratch_cpu;
            long rss, scratch_rss;
            if (prepare.links && run_command(&prepare, &scratch_wall, &scratch_cpu, &scratch_rss)) {
                fprintf(stderr, "runner: the preparing command failed\n");
                return 2;
            }
            int failed = run_command(c, &wall, &cpu, &rss);
            if (r < 0)
                continue;
            c->wall_us[r] = wall;
            c->cpu_us[r] = cpu;
            c->failed += failed;
            if (rss > c->max_rss_kib)
                c->max_rss_kib = rss;
        }
    }

    for (int k = 0; k < n; ++k) {
        struct command *c = &commands[k];
        double med = median(c->wall_us, rounds);
        double cpu_med = median(c->cpu_us, rounds);
        printf("%s %d %.1f %.1f %.1f %.1f %.1f %ld %d\n", c->name, rounds, c->wall_us[0], med,
               c->wall_us[rounds - 1], c->cpu_us[0], cpu_med, c->max_rss_kib, c->failed);
    }
    return 0;
}

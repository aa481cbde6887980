// Running the tools on POSIX: fork and exec, pipes and a pseudo-terminal.
#include "run_tool.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace kit::testing {

namespace {

// The test's own environment with the run's changes.
std::vector<std::string> child_environment(const std::vector<std::string> &changes)
{
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    apply_environment_changes(env, changes, [](std::string_view entry, std::string_view name) {
        return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
    });
    return env;
}

// argv or envp for exec: the strings, then a null pointer.
std::vector<char *> pointers_to(const std::vector<std::string> &strings)
{
    // The pointers borrow from strings, which must stay alive and unchanged until the exec.
    std::vector<char *> v;
    for (const std::string &s : strings)
        v.push_back(const_cast<char *>(s.c_str()));
    v.push_back(nullptr);
    return v;
}

struct pseudo_terminal {
    int master = -1;
    int slave = -1;
};

// Without output processing the terminal receives the tool's bytes as
// written: its CR LF is not made CR CR LF on the way.
pseudo_terminal open_pseudo_terminal()
{
    pseudo_terminal t;
    t.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0)
        throw std::runtime_error("posix_openpt");
    // Keeps the tool from inheriting the master, which would leave the terminal with an end open
    // in the tool itself.
    fcntl(t.master, F_SETFD, FD_CLOEXEC);
    const char *name = ptsname(t.master);
    t.slave = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios tio;
    if (t.slave < 0 || tcgetattr(t.slave, &tio) != 0)
        throw std::runtime_error("pseudo-terminal slave");
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (tcsetattr(t.slave, TCSANOW, &tio) != 0)
        throw std::runtime_error("tcsetattr");
    return t;
}

[[noreturn]] void start_tool(const std::string &exe, char **argv, char **envp, const run_options &opts,
                             int out_pipe, int err_pipe, int terminal)
{
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    if (opts.stdout_file.empty()) {
        dup2(out_pipe, 1);
    } else {
        int fd = open(opts.stdout_file.c_str(), opts.stdout_file_flags, 0666);
        dup2(fd, 1);
    }
    dup2(opts.stderr_to_stdout ? 1 : err_pipe, 2);
    for (int fd : opts.on_terminal)
        dup2(terminal, fd);
    if (opts.stdout_nonblocking)
        fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    for (int fd : opts.closed)
        close(fd);
    // As from a user's shell: the signals that stop a run act, unless the
    // test ignores one as nohup does; a file-size limit's signal too, so
    // that the tool itself must keep it from ending the run.
    sigset_t unblocked;
    sigemptyset(&unblocked);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                    SIGXFSZ}) {
        signal(sig, SIG_DFL);
        sigaddset(&unblocked, sig);
    }
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    for (int sig : opts.ignored_signals)
        signal(sig, SIG_IGN);
    if (!opts.cwd.empty() && chdir(opts.cwd.c_str()) != 0)
        _exit(126);
    if (opts.file_size_limit != UINT64_MAX) {
        const rlimit limit = {opts.file_size_limit, opts.file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(125);
    }
    execve(exe.c_str(), argv, envp);
    _exit(127);
}

}  // namespace

// Prepares strings, terminal and pipes, forks, then collects up to three streams in one poll loop
// until each has ended or met its limit. Only then does it wait for the tool, because a tool
// blocked on a full pipe would never exit.
tool_result run_tool(const std::string &exe, const std::vector<std::string> &args,
                     const run_options &opts)
{
    std::vector<std::string> arg_strings = {exe};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    const std::vector<std::string> env_strings = child_environment(opts.env);
    std::vector<char *> argv = pointers_to(arg_strings);
    std::vector<char *> envp = pointers_to(env_strings);
    pseudo_terminal terminal;
    if (!opts.on_terminal.empty())
        terminal = open_pseudo_terminal();
    int out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the reading ends out of the tool; with a copy of its own it would never
    // see its reader go away.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0)
        start_tool(exe, argv.data(), envp.data(), opts, out_pipe[1], err_pipe[1], terminal.slave);
    // End of file arrives only when no writing end is left open, so the parent gives up its
    // copies.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (opts.stdout_reader_gone)
        close(out_pipe[0]);
    if (opts.stderr_reader_gone)
        close(err_pipe[0]);
    if (terminal.slave >= 0)
        close(terminal.slave);  // the master reads EIO once the tool has closed its copies
    tool_result r;
    // With no descriptors, poll is just a sleep in milliseconds.
    if (opts.read_delay_ms > 0)
        poll(nullptr, 0, opts.read_delay_ms);
    // poll skips negative descriptors, which stand here for a stream that is absent or finished.
    pollfd fds[3] = {{opts.stdout_reader_gone ? -1 : out_pipe[0], POLLIN, 0},
                     {opts.stderr_reader_gone ? -1 : err_pipe[0], POLLIN, 0},
                     {terminal.master, POLLIN, 0}};
    std::string *sinks[3] = {&r.out, &r.err, &r.shown};
    const std::size_t limits[3] = {opts.stdout_limit, opts.stderr_limit, SIZE_MAX};
    int open_count = static_cast<int>(std::count_if(fds, fds + 3, [](const pollfd &p) { return p.fd >= 0; }));
    char buf[65536];
    // A tool that hangs (waiting on a FIFO, say) is killed and fails its
    // test rather than stalling the run.
    int waited_ms = 0;
    bool signal_due = opts.send_signal != 0;
    while (open_count > 0) {
        // Short ticks while a signal is pending, so that send_when is asked often even if the tool
        // writes nothing.
        const int tick_ms = signal_due ? 1 : 100;
        int ready = poll(fds, 3, tick_ms);
        // Asked before this round's reads, so r holds what earlier rounds collected. Without
        // send_when the signal goes out after the first poll.
        if (signal_due && (!opts.send_when || opts.send_when(r))) {
            kill(pid, opts.send_signal);
            signal_due = false;
        }
        // Adds up the ticks without output; output in between does not reset the sum. At 100 ms a
        // tick, 60000 ms is 600 empty polls. A tool killed here gives status 137, 128 + 9.
        if (ready == 0 && (waited_ms += tick_ms) >= opts.timeout_ms) {
            kill(pid, SIGKILL);
            for (pollfd &p : fds)
                if (p.fd >= 0)
                    close(p.fd);
            break;
        }
        // A failed poll, for example one interrupted by a signal, is simply tried again.
        if (ready <= 0)
            continue;
        for (int i = 0; i < 3; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            // With a limit of 10 and 4 bytes so far, at most 6 are read, so the limit is met
            // exactly. A limit of 0 leaves no room: the stream is closed at its first event
            // without a read.
            std::size_t room = std::min(sizeof buf, limits[i] - sinks[i]->size());
            ssize_t n = room > 0 ? read(fds[i].fd, buf, room) : 0;
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            }
            // Besides end of file, n <= 0 covers the EIO of a terminal whose slave is closed.
            // Closing at the limit is what makes the tool's later writes fail.
            if (n <= 0 || sinks[i]->size() == limits[i]) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

temp_dir::temp_dir()
{
    // mkdtemp replaces the six X in place, hence a string of its own to write to.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kit-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp");
    path_ = tmpl;
}

temp_dir::~temp_dir()
{
    // Errors go to ec because a throw from a destructor would end the process. Symbolic links are
    // passed over below, since permissions() follows them and could change a file outside the
    // directory.
    std::error_code ec;
    // Restore write bits so that read-only fixtures can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string temp_dir::operator/(const std::string &name) const
{
    return (path_ / name).string();
}

void temp_dir::write(const std::string &name, const std::string &bytes) const
{
    write_file((path_ / name).string(), bytes);
}

std::string temp_dir::read(const std::string &name) const
{
    return read_file((path_ / name).string());
}

bool temp_dir::exists(const std::string &name) const
{
    std::error_code ec;
    // Looks at the link itself, so a dangling symbolic link counts as existing.
    return std::filesystem::symlink_status(path_ / name, ec).type() !=
           std::filesystem::file_type::not_found;
}

std::vector<std::string> temp_dir::names() const
{
    std::vector<std::string> v;
    for (const auto &e : std::filesystem::directory_iterator(path_))
        v.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare the list directly.
    std::sort(v.begin(), v.end());
    return v;
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    // An empty file sets failbit on ss, not on f, and str() still gives the empty string.
    ss << f.rdbuf();
    return ss.str();
}

const std::string &null_device()
{
    static const std::string name = "/dev/null";
    return name;
}

const std::string &full_device()
{
    static const std::string name = "/dev/full";
    return name;
}

const std::string &failing_input_device()
{
    // Offset 0 of a process's own memory is never mapped: the read fails.
    static const std::string name = "/proc/self/mem";
    return name;
}

// This host has both names of its own.
struct failing_names::servers {};
failing_names::failing_names() : servers_(nullptr) {}
failing_names::~failing_names() = default;

kit::host::descriptor open_fd(const std::string &path, int flags)
{
    // The mode matters only with O_CREAT, and the umask cuts it. Close-on-exec keeps the
    // descriptor out of tools started later.
    return ::open(path.c_str(), flags | O_CLOEXEC, 0666);
}

bool make_pipe(kit::host::descriptor ends[2], bool reads_never_wait)
{
    int fds[2];
    // pipe2 sets O_NONBLOCK on both ends, so with reads_never_wait a write to a full pipe fails at
    // once too.
    if (pipe2(fds, O_CLOEXEC | (reads_never_wait ? O_NONBLOCK : 0)) != 0)
        return false;
    ends[0] = fds[0];
    ends[1] = fds[1];
    return true;
}

kit::host::descriptor open_failing_output()
{
    return open_fd(full_device(), O_WRONLY);
}

kit::host::descriptor open_failing_input()
{
    return open_fd(failing_input_device(), O_RDONLY);
}

bool make_read_only(const std::string &path)
{
    return chmod(path.c_str(), 0444) == 0;
}

unreadable_file::unreadable_file(const std::string &path)
{
    // Root ignores the read bits, so holds_ is false for it even when chmod succeeds. The old mode
    // is not put back; temp_dir adds the owner's bits again before it removes its files.
    holds_ = chmod(path.c_str(), 0) == 0 && geteuid() != 0;
}

unreadable_file::~unreadable_file() = default;

struct pipe_input::writer {
    // No byte is ever written to it: closing stop[1] makes poll report a hang-up on stop[0].
    int stop[2] = {-1, -1};  // readable once the pipe_input goes
    std::thread thread;
};

namespace {

// The FIFO's writing end, once a reader has opened it; -1 when the
// pipe_input goes first.  Opening without O_NONBLOCK would wait for a
// reader that may never come.
int open_for_a_reader(const std::string &fifo, int stop)
{
    for (;;) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            // Non-blocking mode served only the open; the pieces are to wait for room in the pipe.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        pollfd stopped = {stop, POLLIN, 0};
        // ENXIO means that no reader has the FIFO open yet. The 1 ms poll is both the delay before
        // the next try and the check for a stop.
        if (errno != ENXIO || poll(&stopped, 1, 1) != 0)
            return -1;
    }
}

}  // namespace

pipe_input::pipe_input(const temp_dir &dir, const std::string &name, std::vector<std::string> pieces,
                       int pause_ms)
    : path_(name), writer_(new writer)
{
    const std::string fifo = dir / name;
    if (mkfifo(fifo.c_str(), 0600) != 0 || pipe2(writer_->stop, O_CLOEXEC) != 0)
        throw std::runtime_error("mkfifo " + fifo);
    // The thread holds its own copies of the name, the pieces and the descriptor number, and does
    // not touch the object.
    writer_->thread = std::thread([fifo, pieces = std::move(pieces), pause_ms, stop = writer_->stop[0]] {
        // A reader gone mid-run (a tool that stopped, or was stopped) is a
        // failed write here, never the end of the test process.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        // A write's SIGPIPE goes to the thread that wrote, so blocking it in this one is enough
        // and leaves the test's other threads alone.
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        const int fd = open_for_a_reader(fifo, stop);
        for (const std::string &piece : pieces) {
            if (fd < 0 || write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size()))
                break;
            pollfd stopped = {stop, POLLIN, 0};
            // The pause also follows the last piece, so the reader sees end of file pause_ms after
            // it.
            if (pause_ms > 0 && poll(&stopped, 1, pause_ms) != 0)
                break;
        }
        if (fd >= 0)
            close(fd);
    });
}

pipe_input::~pipe_input()
{
    // A writer still waiting for its reader (no tool opened the FIFO), or
    // in a pause, stops there; the tool is gone, so one in a write fails.
    close(writer_->stop[1]);
    // The thread polls stop[0] until it ends, so the join must come before that end is closed and
    // the writer deleted.
    writer_->thread.join();
    close(writer_->stop[0]);
    delete writer_;
}

void set_env(const char *name, const std::optional<std::string> &value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

child_result run_in_child(const temp_dir &dir, const std::function<void()> &body)
{
    pid_t pid = fork();
    if (pid == 0) {
        int out = open_fd(dir / "child.out", O_WRONLY | O_CREAT | O_TRUNC);
        int err = open_fd(dir / "child.err", O_WRONLY | O_CREAT | O_TRUNC);
        dup2(out, 1);
        dup2(err, 2);
        // As for the tools: a developer's own ROMKIT_CHARSET must not
        // change what init_console() chooses here.
        unsetenv("ROMKIT_CHARSET");
        body();
        // Reached when body returns. Leaving by _exit keeps the child from going on with the rest
        // of the tests.
        _exit(99);
    }
    child_result r;
    int st = 0;
    // A failed fork or wait leaves status at -1 and both texts empty.
    if (pid < 0 || waitpid(pid, &st, 0) != pid)
        return r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    // Read after the wait, when the child can no longer add to the files.
    r.out = dir.read("child.out");
    r.err = dir.read("child.err");
    return r;
}

}  // namespace kit::testing

// The converters' data files on POSIX: open(2) and the inode.
#include "host/host_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "host/file_id_posix.hpp"
#include "host/host_paths.hpp"

namespace kit {
namespace {

int open_retrying(const char *path, int flags, mode_t perm = 0)
{
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, perm);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Read-only is the owner write bit, whatever kind of file it is, tested
// before the open: root could write to it anyway, and opening a FIFO would
// wait for a reader first.
bool is_read_only(const struct stat &st)
{
    return (st.st_mode & S_IWUSR) == 0;
}

// The directory part of a host path, "." when there is none.
std::string directory_of(const std::string &path)
{
    std::size_t sep = path.rfind('/');
    if (sep == std::string::npos)
        return ".";
    return sep == 0 ? "/" : path.substr(0, sep);
}

}  // namespace

std::size_t drive_prefix_length(std::string_view)
{
    return 0;
}

file_id file_id_of(host::descriptor fd)
{
    struct stat st;
    return fstat(static_cast<int>(fd), &st) == 0 ? id_of(st) : file_id{};
}

bool names_same_file(std::string_view a, std::string_view b)
{
    std::string pa = host_path(a);
    std::string pb = host_path(b);
    struct stat sa, sb;
    bool a_exists = stat(pa.c_str(), &sa) == 0;
    bool b_exists = stat(pb.c_str(), &sb) == 0;
    if (a_exists || b_exists)
        return a_exists && b_exists && same_file(id_of(sa), id_of(sb));
    // Neither exists yet: one file when both would be made under the same
    // name in the same directory.
    std::string_view last_a = std::string_view(pa).substr(pa.rfind('/') + 1);
    std::string_view last_b = std::string_view(pb).substr(pb.rfind('/') + 1);
    return last_a == last_b && stat(directory_of(pa).c_str(), &sa) == 0 &&
           stat(directory_of(pb).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool names_standard_output(std::string_view typed)
{
    struct stat named, out;
    return stat(host_path(typed).c_str(), &named) == 0 && fstat(1, &out) == 0 &&
           (S_ISREG(named.st_mode) || S_ISFIFO(named.st_mode) || S_ISCHR(named.st_mode)) &&
           named.st_dev == out.st_dev &&
           named.st_ino == out.st_ino;
}

host::descriptor host::open_for_reading(std::string_view typed, file_id *id, std::optional<file_stamp> *stamp)
{
    std::string path = host_path(typed);
    int fd = open_retrying(path.c_str(), O_RDONLY);
    if (fd < 0)
        return no_descriptor;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return no_descriptor;
    }
    if (id)
        *id = id_of(st);
    if (stamp)
        *stamp = S_ISREG(st.st_mode) ? std::optional(stamp_of(st)) : std::nullopt;
    return fd;
}

namespace {

// ---- outputs under a temporary name until the run has finished well ----

struct pending_output {
    std::string temporary;  // hidden, beside target
    std::string target;     // the name it takes
};

// Read by the signal handler: changed only with the signals blocked.
std::vector<pending_output> pending;
bool handlers_installed = false;

// The signals whose default action ends the process and that come from
// outside it: a user's Ctrl-C, kill or closed terminal, a timer, a CPU-time
// limit.  The faults of the process itself (SIGSEGV, SIGABRT, ...) keep
// their own handling, and SIGPIPE and SIGXFSZ are ignored
// (prepare_process()).
constexpr int cleanup_signals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1,
                                   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

sigset_t cleanup_signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : cleanup_signals)
        sigaddset(&set, sig);
    return set;
}

class signals_blocked {
public:
    signals_blocked()
    {
        const sigset_t set = cleanup_signal_set();
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~signals_blocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    signals_blocked(const signals_blocked &) = delete;
    signals_blocked &operator=(const signals_blocked &) = delete;

private:
    sigset_t old_;
};

void remove_temporaries()
{
    for (const pending_output &p : pending)
        unlink(p.temporary.c_str());
}

// A run stopped from outside leaves no temporary file, then dies of the
// signal as it would have, so that a shell or make sees it.
extern "C" void remove_temporaries_and_die(int sig)
{
    remove_temporaries();
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// Called with the signals blocked.
void install_cleanup_handlers()
{
    if (handlers_installed)
        return;
    handlers_installed = true;
    struct sigaction action = {};
    action.sa_handler = remove_temporaries_and_die;
    action.sa_mask = cleanup_signal_set();
    for (int sig : cleanup_signals) {
        struct sigaction old;
        // A signal the parent ignores (nohup, a background job) stays
        // ignored: blocked, it cannot come while it is put back.
        if (sigaction(sig, &action, &old) == 0 && old.sa_handler == SIG_IGN)
            sigaction(sig, &old, nullptr);
    }
}

// The file a chain of symbolic links ends at, so that the link stays a
// link and its target is the file replaced.
std::string follow_links(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::string target(256, '\0');
        ssize_t n;
        while ((n = readlink(path.c_str(), target.data(), target.size())) == static_cast<ssize_t>(target.size()))
            target.resize(target.size() * 2);
        if (n < 0)
            return path;
        target.resize(static_cast<std::size_t>(n));
        const std::size_t sep = path.rfind('/');
        path = target[0] == '/' || sep == std::string::npos ? target : path.substr(0, sep + 1) + target;
    }
    return path;
}

// ".<name>.<suffix>" in the directory of path.  The name is cut short so
// that the temporary one stays within the host's limit for a component.
constexpr std::size_t temporary_name_room = 200;

std::string temporary_name(const std::string &path, unsigned attempt)
{
    const std::size_t sep = path.rfind('/');
    const std::size_t base = sep == std::string::npos ? 0 : sep + 1;
    std::string name = path.substr(0, base) + ".";
    name.append(path, base, temporary_name_room);
    name += '.';
    unsigned long tag = static_cast<unsigned long>(getpid()) * 7919u + attempt;
    for (int i = 0; i < 6; ++i, tag /= 36)
        name += "0123456789abcdefghijklmnopqrstuvwxyz"[tag % 36];
    return name;
}

// The temporary name is cut short to fit; a new name that is itself too
// long for its directory must fail at the open, as it would without one.
bool name_fits(const std::string &path)
{
    const std::size_t sep = path.rfind('/');
    const std::size_t length = path.size() - (sep == std::string::npos ? 0 : sep + 1);
    if (length <= temporary_name_room)
        return true;
    const long most = pathconf(sep == std::string::npos ? "." : sep == 0 ? "/" : path.substr(0, sep).c_str(), _PC_NAME_MAX);
    return most < 0 || length <= static_cast<std::size_t>(most);
}

// The replaced file's owner and group, where the process may set them, and
// its permission bits; each only where the new file's differ, as they
// seldom do.
void take_owner_and_mode(int fd, const struct stat &replaced)
{
    struct stat made;
    if (fstat(fd, &made) != 0)
        return;
    bool owned = made.st_uid == replaced.st_uid && made.st_gid == replaced.st_gid;
    if (!owned)
        owned = fchown(fd, replaced.st_uid, replaced.st_gid) == 0;
    // Set-user-ID and set-group-ID only with the owner they were set for.
    const mode_t mode = replaced.st_mode & (owned ? 07777 : 0777);
    if ((made.st_mode & 07777) != mode)
        fchmod(fd, mode);
}

// A new hidden file beside target, registered for the commit; -1 where
// the directory cannot take one, with the host's reason in error.  A file
// it is to replace lends it its permission bits, owner and group.
int create_temporary(const std::string &target, const struct stat *replaced, int &error)
{
    signals_blocked blocked;
    install_cleanup_handlers();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporary_name(target, attempt);
        // Readable too, so that a check of the image can read back what
        // was laid out.
        const int fd = open_retrying(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            error = errno;
            return -1;
        }
        if (replaced)
            take_owner_and_mode(fd, *replaced);
        pending.push_back({std::move(name), target});
        return fd;
    }
    error = EEXIST;
    return -1;
}

// A directory that refuses new files by its permissions or a read-only
// mount: the existing file is written in place, as without temporary
// files.  A full disk or quota (no free inode) is not: writing there in
// place would leave half an image where a good one was.
bool takes_no_new_file(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

bool same_as_a_standard_stream(const struct stat &st)
{
    for (int fd = 1; fd <= 2; ++fd) {
        struct stat s;
        if (fstat(fd, &s) == 0 && s.st_dev == st.st_dev && s.st_ino == st.st_ino)
            return true;
    }
    return false;
}

// ---- the outputs take their names, all of them or none ----

// Where the file an output replaced stands until every output has its
// name, so that a rename that fails at a later one can put it back.
struct placed_output {
    const pending_output *output = nullptr;
    enum { exchanged, created, set_aside } how = created;
    std::string replaced;  // set_aside: the old file's hidden name
};

// The host's swap of two names in one step, where it has one and the file
// system takes it.
bool exchange(const std::string &a, const std::string &b)
{
#ifdef RENAME_EXCHANGE
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
#else
    (void)a;
    (void)b;
    errno = EINVAL;
    return false;
#endif
}

// Without a swap: the old file keeps a hidden name of its own (a second
// link, or its name moved where the file system has no links) while the
// new one takes its name.
bool set_aside_and_rename(const pending_output &p, placed_output &done)
{
    for (unsigned attempt = 100; attempt < 200; ++attempt) {
        std::string aside = temporary_name(p.target, attempt);
        const bool linked = link(p.target.c_str(), aside.c_str()) == 0;
        if (!linked && errno == EEXIST)
            continue;
        if (!linked && (access(aside.c_str(), F_OK) == 0 || rename(p.target.c_str(), aside.c_str()) != 0))
            return false;
        if (rename(p.temporary.c_str(), p.target.c_str()) != 0) {
            const int error = errno;
            if (linked)
                unlink(aside.c_str());
            else
                rename(aside.c_str(), p.target.c_str());
            errno = error;
            return false;
        }
        done = {&p, placed_output::set_aside, std::move(aside)};
        return true;
    }
    return false;
}

// The output takes its name; the file it replaces, if any, stays where
// put_back() finds it.
bool place(const pending_output &p, placed_output &done)
{
    // After a swap the temporary name holds the old file.
    if (exchange(p.temporary, p.target)) {
        done = {&p, placed_output::exchanged, {}};
        return true;
    }
    const int error = errno;
    struct stat st;
    if (lstat(p.target.c_str(), &st) != 0 && errno == ENOENT) {
        // No file of that name yet.
        if (rename(p.temporary.c_str(), p.target.c_str()) != 0)
            return false;
        done = {&p, placed_output::created, {}};
        return true;
    }
    // A file system without the swap.
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return false;
    return set_aside_and_rename(p, done);
}

// Undoes place(): the old file has its name again, the new one is a
// temporary file again (or gone).
void put_back(const placed_output &done)
{
    const pending_output &p = *done.output;
    switch (done.how) {
    case placed_output::exchanged:
        exchange(p.temporary, p.target);
        break;
    case placed_output::created:
        rename(p.target.c_str(), p.temporary.c_str());
        break;
    case placed_output::set_aside:
        rename(done.replaced.c_str(), p.target.c_str());
        break;
    }
}

// No output keeps its new file while another keeps its old one.
void put_back_all(const std::vector<placed_output> &placed)
{
    for (auto back = placed.rbegin(); back != placed.rend(); ++back)
        put_back(*back);
}

// Once every output has its name.
void drop_replaced(const placed_output &done)
{
    if (done.how == placed_output::exchanged)
        unlink(done.output->temporary.c_str());
    else if (done.how == placed_output::set_aside)
        unlink(done.replaced.c_str());
}

}  // namespace

host::descriptor host::open_for_writing(std::string_view typed, std::span<const file_id> inputs, file_id *id,
                                        bool *temporary)
{
    std::string path = host_path(typed);
    struct stat st;
    bool exists = lstat(path.c_str(), &st) == 0;
    // Only a link that ends at a regular file, or at none yet, is
    // followed: the links of /dev/stdout to a pipe name no file.
    if (exists && S_ISLNK(st.st_mode)) {
        exists = stat(path.c_str(), &st) == 0;
        if (!exists || S_ISREG(st.st_mode)) {
            path = follow_links(std::move(path));
            exists = stat(path.c_str(), &st) == 0;
        }
    }
    if (exists) {
        if (S_ISDIR(st.st_mode) || is_read_only(st))
            return no_descriptor;
        for (const file_id &in : inputs)
            if (same_file(in, id_of(st)))
                return no_descriptor;
    }
    if (!exists && !name_fits(path))
        return no_descriptor;
    int fd = -1;
    int error = 0;
    // A device or FIFO is written as it is, and so is a file that a
    // standard stream is on: replacing it would leave that stream on the
    // old file.
    const bool direct = exists && (!S_ISREG(st.st_mode) || same_as_a_standard_stream(st));
    if (!direct)
        fd = create_temporary(path, exists ? &st : nullptr, error);
    if (temporary)
        *temporary = fd >= 0;
    if (fd < 0 && !direct && !takes_no_new_file(error))
        return no_descriptor;
    // Where the directory takes no new file, the file is written in place
    // (readable too where it may be, as a temporary file is).
    if (fd < 0 && exists && S_ISREG(st.st_mode)) {
        fd = open_retrying(path.c_str(), O_RDWR | O_TRUNC);
        if (fd < 0 && errno == EACCES)
            fd = open_retrying(path.c_str(), O_WRONLY | O_TRUNC);
    } else if (fd < 0 && exists) {
        fd = open_retrying(path.c_str(), O_WRONLY);
    }
    if (fd < 0)
        return no_descriptor;
    if (id) {
        struct stat opened;
        *id = exists ? id_of(st) : fstat(fd, &opened) == 0 ? id_of(opened) : file_id{};
    }
    return fd;
}

namespace host {

bool rename_outputs()
{
    if (pending.empty())
        return true;
    // The first rename is the point of no return: from here the signals
    // wait until the process has exited, so that a run that dies of one
    // has changed no file, and every output takes its name.
    const sigset_t set = cleanup_signal_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    // The last output is renamed over its old file in one step, as a file
    // system expects a replacing file to come (ext4 then writes its data
    // out first): no later rename can fail that would undo it.
    std::vector<placed_output> placed;
    for (std::size_t i = 0; i + 1 < pending.size(); ++i) {
        placed_output done;
        if (!place(pending[i], done)) {
            put_back_all(placed);
            return false;
        }
        placed.push_back(std::move(done));
    }
    if (rename(pending.back().temporary.c_str(), pending.back().target.c_str()) != 0) {
        put_back_all(placed);
        return false;
    }
    for (const placed_output &done : placed)
        drop_replaced(done);
    pending.clear();
    return true;
}

void remove_outputs()
{
    if (pending.empty())
        return;
    signals_blocked blocked;
    remove_temporaries();
    pending.clear();
}

}  // namespace host

}  // namespace kit

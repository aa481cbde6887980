// Running the tools on Windows: CreateProcessW, anonymous pipes, and a
// pseudoconsole (through kit_console_host) for the runs on a console.
#include "run_tool.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "command_line_windows.hpp"

namespace kit::testing {

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string windows_path(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// ---- the test program run again for one call of run_in_child ----

constexpr const char *child_variable = "KIT_TEST_CHILD";

// What a child learns from its parent: which call of run_in_child is its
// own, and how the parent named its directories.
struct child_mode {
    int call = 0;
    std::string token;         // the parent's part of every directory name
    unsigned first_dir = 0;    // the number of the test's first directory
};

const child_mode *child_of_this_process()
{
    static const child_mode *mode = []() -> const child_mode * {
        const char *v = std::getenv(child_variable);
        if (!v || !*v)
            return nullptr;
        static child_mode m;
        std::string s = v;
        std::size_t a = s.find(':'), b = s.rfind(':');
        if (a == std::string::npos || a == b)
            return nullptr;
        m.call = std::atoi(s.substr(0, a).c_str());
        m.token = s.substr(a + 1, b - a - 1);
        m.first_dir = static_cast<unsigned>(std::strtoul(s.substr(b + 1).c_str(), nullptr, 10));
        return &m;
    }();
    return mode;
}

// The running test, its first directory's number and its calls so far.
struct test_counts {
    const ::testing::TestInfo *test = nullptr;
    unsigned first_dir = 0;
    int calls = 0;
};

unsigned next_dir_number = 0;

test_counts &counts_for_current_test()
{
    static test_counts counts;
    const ::testing::TestInfo *now = ::testing::UnitTest::GetInstance()->current_test_info();
    if (counts.test != now) {
        counts.test = now;
        counts.calls = 0;
        if (const child_mode *child = child_of_this_process())
            next_dir_number = child->first_dir;
        counts.first_dir = next_dir_number;
    }
    return counts;
}

const std::string &directory_token()
{
    static const std::string token = child_of_this_process()
                                         ? child_of_this_process()->token
                                         : std::to_string(GetCurrentProcessId()) + "-" +
                                               std::to_string(GetTickCount64() % 100000);
    return token;
}

// ---- names ----

// A name as the tools take it (read in the ANSI code page; past MAX_PATH
// the full path behind \\?\), for the test's own calls on long names.
std::wstring wide_name(const std::string &name)
{
    std::wstring w(name.size() + 1, L'\0');
    int n = name.empty() ? 0
                         : MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), w.data(),
                                               static_cast<int>(w.size()));
    w.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    std::replace(w.begin(), w.end(), L'/', L'\\');
    if (w.size() < MAX_PATH - 12 || w.starts_with(L"\\\\"))
        return w;
    std::wstring full(GetFullPathNameW(w.c_str(), 0, nullptr, nullptr), L'\0');
    full.resize(GetFullPathNameW(w.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    return L"\\\\?\\" + full;
}

// ---- handles and environment ----

SECURITY_ATTRIBUTES inherited = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

HANDLE open_null(DWORD access)
{
    return CreateFileA("NUL", access, share_all, &inherited, OPEN_EXISTING, 0, nullptr);
}

// open(2)'s flags as CreateFileA takes them.
HANDLE open_with_flags(const std::string &path, int flags, SECURITY_ATTRIBUTES *sa)
{
    DWORD access = 0;
    switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
    case O_WRONLY:
        access = GENERIC_WRITE;
        break;
    case O_RDWR:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        access = GENERIC_READ;
    }
    if (flags & O_APPEND)
        access = (access & GENERIC_READ) | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    DWORD disposition = OPEN_EXISTING;
    // A pipe or device is opened as it exists.
    if (!path.starts_with("\\\\.\\")) {
        if ((flags & O_CREAT) && (flags & O_TRUNC))
            disposition = CREATE_ALWAYS;
        else if (flags & O_CREAT)
            disposition = OPEN_ALWAYS;
        else if (flags & O_TRUNC)
            disposition = TRUNCATE_EXISTING;
    }
    return CreateFileA(path.c_str(), access, share_all, sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A redirection as cmd opens it: for writing, shared for reading only, and
// for ">>" (O_APPEND) at its end.
HANDLE open_as_cmd_does(const std::string &path, int flags, SECURITY_ATTRIBUTES *sa)
{
    const bool append = (flags & O_APPEND) != 0;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, sa, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER none = {};
    if (h != INVALID_HANDLE_VALUE && append)
        SetFilePointerEx(h, none, nullptr, FILE_END);
    return h;
}

// Windows's variable names are the same whatever their case.
bool names_variable(std::string_view entry, std::string_view name)
{
    return entry.size() > name.size() && entry[name.size()] == '=' &&
           _strnicmp(entry.data(), name.data(), name.size()) == 0;
}

// The test's own environment with the run's changes, as a block for
// CreateProcessW (it takes ANSI as well).
std::string environment_block(const std::vector<std::string> &changes)
{
    std::vector<std::string> env;
    if (char *block = GetEnvironmentStringsA()) {
        for (const char *e = block; *e; e += std::strlen(e) + 1)
            env.emplace_back(e);
        FreeEnvironmentStringsA(block);
    }
    apply_environment_changes(env, changes, names_variable);
    std::string out;
    for (const std::string &e : env) {
        out += e;
        out += '\0';
    }
    out += '\0';
    return out;
}

struct process {
    HANDLE handle = nullptr;
    bool started = false;
    DWORD error = 0;  // GetLastError() of a start that failed
};

// Text in a code page (the ANSI one, or UTF-8) as the wide calls take it.
std::wstring wide_text(const std::string &bytes, UINT code_page)
{
    std::wstring w(bytes.size(), L'\0');
    int n = bytes.empty() ? 0
                          : MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(),
                                                static_cast<int>(w.size()));
    w.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return w;
}

// The line is wide, as CreateProcessA would make it of an ANSI one; the
// environment block stays ANSI.
process start(const std::string &exe, const std::wstring &line, std::string &env, const std::string &cwd,
              HANDLE in, HANDLE out, HANDLE err)
{
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi;
    std::wstring mutable_line = line;
    process p;
    const std::wstring app = wide_text(windows_path(exe), CP_ACP);
    const std::wstring directory = wide_text(cwd, CP_ACP);
    if (!CreateProcessW(app.c_str(), mutable_line.data(), nullptr, nullptr, TRUE, 0, env.data(),
                        cwd.empty() ? nullptr : directory.c_str(), &si, &pi)) {
        p.error = GetLastError();
        return p;
    }
    CloseHandle(pi.hThread);
    p.handle = pi.hProcess;
    p.started = true;
    return p;
}

// An ANSI command line, as the tests' arguments are bytes.
process start(const std::string &exe, const std::string &line, std::string &env, const std::string &cwd,
              HANDLE in, HANDLE out, HANDLE err)
{
    return start(exe, wide_text(line, CP_ACP), env, cwd, in, out, err);
}

// Waits for the process; one silent for timeout_ms (by the tick of its
// last output) is killed, as a tool that hangs must fail its test and not
// stall the run.
int wait_for(const process &p, int timeout_ms, const std::atomic<unsigned long long> &last_output)
{
    for (;;) {
        if (WaitForSingleObject(p.handle, 100) == WAIT_OBJECT_0)
            break;
        if (GetTickCount64() - last_output.load() >= static_cast<unsigned long long>(timeout_ms)) {
            TerminateProcess(p.handle, 137);
            WaitForSingleObject(p.handle, INFINITE);
            break;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(p.handle, &code);
    CloseHandle(p.handle);
    return static_cast<int>(code);
}

// Reads one pipe to its end, or up to limit bytes, then closes it: a
// reader that has gone, as "| head -c N" leaves.
void read_pipe(HANDLE h, std::string *sink, std::size_t limit, int delay_ms,
               std::atomic<unsigned long long> *last_output)
{
    if (!h)
        return;  // closed before the run
    if (delay_ms > 0)
        Sleep(static_cast<DWORD>(delay_ms));
    char buf[65536];
    while (sink->size() < limit) {
        DWORD n = 0;
        DWORD room = static_cast<DWORD>(std::min<std::size_t>(sizeof buf, limit - sink->size()));
        if (!ReadFile(h, buf, room, &n, nullptr) || n == 0)
            break;
        sink->append(buf, n);
        last_output->store(GetTickCount64());
    }
    CloseHandle(h);
}

std::string read_whole(const std::string &path)
{
    HANDLE h = CreateFileW(wide_name(path).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot read " + path);
    std::string all;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        all.append(buf, n);
    CloseHandle(h);
    return all;
}

void remove_tree(const std::wstring &path)
{
    WIN32_FIND_DATAW e;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &e);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = e.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring full = path + L"\\" + name;
            // Read-only fixtures too.
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                remove_tree(full);
            else if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(full.c_str());
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(find, &e));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

// ---- the failing names ----

std::string pipe_name(const char *what)
{
    return "\\\\.\\pipe\\kit-test-" + std::string(what) + "-" + std::to_string(GetCurrentProcessId());
}

HANDLE listening_instance(const std::string &name, bool for_writers)
{
    return CreateNamedPipeA(name.c_str(), for_writers ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND,
                            PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
}

// Keeps an instance of the pipe listening at all times (the first one made
// before the server starts, so that the name exists at once) and treats
// each client as it comes: the full one goes away (the client's writes
// fail), the failing input disconnects it (the client's reads fail).
void serve(HANDLE p, std::string name, bool for_writers, const std::atomic<bool> *stop)
{
    while (p != INVALID_HANDLE_VALUE) {
        if (!ConnectNamedPipe(p, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
            break;
        HANDLE next = stop->load() ? INVALID_HANDLE_VALUE : listening_instance(name, for_writers);
        if (!for_writers)
            DisconnectNamedPipe(p);
        CloseHandle(p);
        p = next;
    }
}

}  // namespace

// ---- names of the host ----

const std::string &null_device()
{
    static const std::string name = "NUL";
    return name;
}

const std::string &full_device()
{
    static const std::string name = pipe_name("full");
    return name;
}

const std::string &failing_input_device()
{
    static const std::string name = pipe_name("failing-input");
    return name;
}

// Two servers a name, so that one listens while the other is between two
// clients.
constexpr int servers_per_name = 2;

struct failing_names::servers {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

failing_names::failing_names() : servers_(new servers)
{
    for (int i = 0; i < servers_per_name; ++i) {
        servers_->threads.emplace_back(serve, listening_instance(full_device(), true), full_device(), true,
                                       &servers_->stop);
        servers_->threads.emplace_back(serve, listening_instance(failing_input_device(), false),
                                       failing_input_device(), false, &servers_->stop);
    }
}

failing_names::~failing_names()
{
    servers_->stop = true;
    // Clients of our own end each server's wait.
    for (int i = 0; i < servers_per_name; ++i)
        for (const std::string *name : {&full_device(), &failing_input_device()}) {
            HANDLE h = CreateFileA(name->c_str(), name == &full_device() ? GENERIC_WRITE : GENERIC_READ, 0,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        }
    for (std::thread &t : servers_->threads)
        t.join();
    delete servers_;
}

// ---- running a tool ----

namespace {

bool names_a_failing_device(const std::vector<std::string> &args, const run_options &opts)
{
    auto failing = [](const std::string &s) { return s == full_device() || s == failing_input_device(); };
    return failing(opts.stdout_file) || std::any_of(args.begin(), args.end(), failing);
}

tool_result run_on_console(const std::string &exe, const std::vector<std::string> &args, const run_options &opts)
{
    temp_dir scratch;
    auto on_console = [&](int fd) {
        return std::find(opts.on_terminal.begin(), opts.on_terminal.end(), fd) != opts.on_terminal.end();
    };
    std::vector<std::string> line = {KIT_CONSOLE_HOST_PATH, std::to_string(opts.console_code_page),
                                     std::string(on_console(1) ? "1" : "") + (on_console(2) ? "2" : ""),
                                     scratch / "out", scratch / "err", scratch / "screen",
                                     windows_path(exe)};
    line.insert(line.end(), args.begin(), args.end());
    std::string env = environment_block(opts.env);
    // None of the test's own handles reach the console's processes.
    HANDLE in = open_null(GENERIC_READ), out = open_null(GENERIC_WRITE), err = open_null(GENERIC_WRITE);
    process p = start(KIT_CONSOLE_HOST_PATH, command_line(line), env, opts.cwd, in, out, err);
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    tool_result r;
    if (!p.started)
        throw std::runtime_error("cannot start kit_console_host: error " + std::to_string(p.error));
    std::atomic<unsigned long long> started_at{GetTickCount64()};
    r.status = wait_for(p, opts.timeout_ms, started_at);
    r.out = on_console(1) ? "" : read_whole(scratch / "out");
    r.err = on_console(2) ? "" : read_whole(scratch / "err");
    r.shown = read_whole(scratch / "screen");
    return r;
}

}  // namespace

tool_result run_tool(const std::string &exe, const std::vector<std::string> &args, const run_options &opts)
{
    std::optional<failing_names> devices;
    if (names_a_failing_device(args, opts))
        devices.emplace();
    if (!opts.on_terminal.empty())
        return run_on_console(exe, args, opts);

    std::vector<std::wstring> line = {wide_text(windows_path(exe), CP_ACP)};
    for (const std::string &arg : args)
        line.push_back(wide_text(arg, opts.utf8_arguments ? CP_UTF8 : CP_ACP));
    std::string env = environment_block(opts.env);

    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
    if (!CreatePipe(&out_read, &out_write, &inherited, 0) || !CreatePipe(&err_read, &err_write, &inherited, 0))
        throw std::runtime_error("CreatePipe");
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    if (opts.stdout_nonblocking) {
        DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
        SetNamedPipeHandleState(out_write, &mode, nullptr, nullptr);
    }
    HANDLE null_in = open_null(GENERIC_READ);
    HANDLE file_out = nullptr;
    if (!opts.stdout_file.empty()) {
        file_out = opts.stdout_file_as_cmd_opens_it
                       ? open_as_cmd_does(opts.stdout_file, opts.stdout_file_flags, &inherited)
                       : open_with_flags(opts.stdout_file, opts.stdout_file_flags, &inherited);
        if (file_out == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open " + opts.stdout_file);
    }
    if (opts.stdout_reader_gone) {
        CloseHandle(out_read);
        out_read = nullptr;
    }
    if (opts.stderr_reader_gone) {
        CloseHandle(err_read);
        err_read = nullptr;
    }
    HANDLE std_handles[3] = {null_in, file_out ? file_out : out_write, err_write};
    // One handle given twice, or a second handle on the same object.
    HANDLE err_copy = nullptr;
    if (opts.stderr_to_stdout && opts.stderr_handle_of_its_own) {
        if (!DuplicateHandle(GetCurrentProcess(), std_handles[1], GetCurrentProcess(), &err_copy, 0, TRUE,
                             DUPLICATE_SAME_ACCESS))
            throw std::runtime_error("DuplicateHandle");
        std_handles[2] = err_copy;
    } else if (opts.stderr_to_stdout) {
        std_handles[2] = std_handles[1];
    }
    // Started without them, as a process can be on Windows.
    for (int fd : opts.closed)
        std_handles[fd] = nullptr;

    process p = start(exe, command_line(line), env, opts.cwd, std_handles[0], std_handles[1], std_handles[2]);
    for (HANDLE h : {null_in, file_out, out_write, err_write, err_copy})
        if (h)
            CloseHandle(h);
    if (!p.started) {
        for (HANDLE h : {out_read, err_read})
            if (h)
                CloseHandle(h);
        throw std::runtime_error("cannot start " + exe + ": error " + std::to_string(p.error));
    }
    tool_result r;
    std::atomic<unsigned long long> last_output{GetTickCount64()};
    std::thread out_reader(read_pipe, out_read, &r.out, opts.stdout_reader_gone ? 0 : opts.stdout_limit,
                           opts.read_delay_ms, &last_output);
    std::thread err_reader(read_pipe, err_read, &r.err, opts.stderr_limit, opts.read_delay_ms, &last_output);
    r.status = wait_for(p, opts.timeout_ms, last_output);
    out_reader.join();
    err_reader.join();
    return r;
}

// ---- the test's directories ----

temp_dir::temp_dir()
{
    counts_for_current_test();
    char base[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof base, base);
    if (n == 0 || n > MAX_PATH)
        throw std::runtime_error("GetTempPathA");
    const std::string name = std::string(base) + "kit-test-" + directory_token() + "-" +
                             std::to_string(next_dir_number++);
    // A child uses its parent's directory of the same number.
    if (!child_of_this_process() && !CreateDirectoryA(name.c_str(), nullptr))
        throw std::runtime_error("cannot make " + name);
    path_ = name;
}

temp_dir::~temp_dir()
{
    if (!child_of_this_process())
        remove_tree(L"\\\\?\\" + wide_name(path_.string()));
}

std::string temp_dir::operator/(const std::string &name) const
{
    return path_.string() + "\\" + name;
}

void temp_dir::write(const std::string &name, const std::string &bytes) const
{
    write_file(*this / name, bytes);
}

std::string temp_dir::read(const std::string &name) const
{
    return read_file(*this / name);
}

bool temp_dir::exists(const std::string &name) const
{
    return GetFileAttributesW(wide_name(*this / name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> temp_dir::names() const
{
    std::vector<std::string> v;
    WIN32_FIND_DATAA e;
    HANDLE find = FindFirstFileA((*this / "*").c_str(), &e);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = e.cFileName;
            if (name != "." && name != "..")
                v.push_back(name);
        } while (FindNextFileA(find, &e));
        FindClose(find);
    }
    std::sort(v.begin(), v.end());
    return v;
}

void write_file(const std::string &path, const std::string &bytes)
{
    HANDLE h = CreateFileW(wide_name(path).c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    bool whole = h != INVALID_HANDLE_VALUE &&
                 (bytes.empty() || (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
                                    n == bytes.size()));
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    if (!whole)
        throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string &path)
{
    return read_whole(path);
}

// ---- the test process's own ----

kit::host::descriptor open_fd(const std::string &path, int flags)
{
    return reinterpret_cast<kit::host::descriptor>(open_with_flags(path, flags, nullptr));
}

bool make_pipe(kit::host::descriptor ends[2], bool reads_never_wait)
{
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, nullptr, 0))
        return false;
    if (reads_never_wait) {
        DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
        SetNamedPipeHandleState(r, &mode, nullptr, nullptr);
    }
    ends[0] = reinterpret_cast<kit::host::descriptor>(r);
    ends[1] = reinterpret_cast<kit::host::descriptor>(w);
    return true;
}

kit::host::descriptor open_failing_output()
{
    // Opened for reading only: every write is refused.
    return reinterpret_cast<kit::host::descriptor>(
        CreateFileA("NUL", GENERIC_READ, share_all, nullptr, OPEN_EXISTING, 0, nullptr));
}

kit::host::descriptor open_failing_input()
{
    // Opened for writing only: every read is refused.
    return reinterpret_cast<kit::host::descriptor>(
        CreateFileA("NUL", GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING, 0, nullptr));
}

bool make_read_only(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           SetFileAttributesA(path.c_str(), (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_READONLY);
}

unreadable_file::unreadable_file(const std::string &path)
{
    // Another handle that shares nothing: no one else can open the file.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    held_ = reinterpret_cast<kit::host::descriptor>(h);
    holds_ = h != INVALID_HANDLE_VALUE;
}

unreadable_file::~unreadable_file()
{
    if (holds_)
        CloseHandle(reinterpret_cast<HANDLE>(held_));
}

struct pipe_input::writer {
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // set once the pipe_input goes
    std::thread thread;
};

pipe_input::pipe_input(const temp_dir &, const std::string &name, std::vector<std::string> pieces, int pause_ms)
    : path_(pipe_name(name.c_str())), writer_(new writer)
{
    HANDLE p = CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                nullptr);
    if (p == INVALID_HANDLE_VALUE)
        throw std::runtime_error("CreateNamedPipeA " + path_);
    writer_->thread = std::thread([p, pieces = std::move(pieces), pause_ms, stop = writer_->stop] {
        if (ConnectNamedPipe(p, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            for (const std::string &piece : pieces) {
                DWORD n = 0;
                if (!WriteFile(p, piece.data(), static_cast<DWORD>(piece.size()), &n, nullptr))
                    break;
                if (pause_ms > 0 && WaitForSingleObject(stop, static_cast<DWORD>(pause_ms)) != WAIT_TIMEOUT)
                    break;
            }
            // The reader takes the rest before the end.
            FlushFileBuffers(p);
        }
        CloseHandle(p);
    });
}

pipe_input::~pipe_input()
{
    // A writer still waiting for its reader (no tool opened the pipe) is
    // let go by a reader of our own, which takes what it writes; one in a
    // pause stops there.
    SetEvent(writer_->stop);
    HANDLE h = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) {
        }
        CloseHandle(h);
    }
    writer_->thread.join();
    CloseHandle(writer_->stop);
    delete writer_;
}

void set_env(const char *name, const std::optional<std::string> &value)
{
    // The C runtime's copy, which getenv() reads, and the process's.
    std::string entry = std::string(name) + "=" + (value ? *value : "");
    _putenv(entry.c_str());
    SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}

child_result run_in_child(const temp_dir &dir, const std::function<void()> &body)
{
    test_counts &counts = counts_for_current_test();
    const int call = ++counts.calls;
    if (const child_mode *child = child_of_this_process()) {
        if (call != child->call)
            return {};  // another call's child; this one runs in the parent
        HANDLE out = CreateFileA((dir / "child.out").c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_ALWAYS, 0,
                                 nullptr);
        HANDLE err = CreateFileA((dir / "child.err").c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_ALWAYS, 0,
                                 nullptr);
        SetStdHandle(STD_OUTPUT_HANDLE, out);
        SetStdHandle(STD_ERROR_HANDLE, err);
        set_env("ROMKIT_CHARSET", std::nullopt);
        body();
        ExitProcess(99);
    }
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    char self[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    if (n == 0 || n > MAX_PATH)
        throw std::runtime_error("GetModuleFileNameA");
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::string env = environment_block({std::string(child_variable) + "=" + std::to_string(call) + ":" +
                                         directory_token() + ":" + std::to_string(counts.first_dir)});
    dir.write("child.out", "");
    dir.write("child.err", "");
    // The test program's own report goes nowhere.
    HANDLE in = open_null(GENERIC_READ), out = open_null(GENERIC_WRITE), err = open_null(GENERIC_WRITE);
    process p = start(self, command_line({self, filter}), env, "", in, out, err);
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    child_result r;
    if (!p.started)
        return r;
    std::atomic<unsigned long long> started_at{GetTickCount64()};
    r.status = wait_for(p, 120000, started_at);
    r.out = dir.read("child.out");
    r.err = dir.read("child.err");
    return r;
}

}  // namespace kit::testing

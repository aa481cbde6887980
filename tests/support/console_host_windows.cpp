// A tool on a console of its own, for the tests on Windows: what the
// pseudo-terminal is to the POSIX tests.
//
//   kit_console_host CODE_PAGE STREAMS OUT ERR SCREEN EXE [ARGUMENT...]
//
// STREAMS names the standard streams on the console ("12", "2"); the others
// go to the files OUT and ERR.  The console's output code page is set to
// CODE_PAGE before the tool starts.  Afterwards SCREEN holds what the
// console shows, in UTF-8, one line per "\n" with its trailing blanks cut.
// The status is the tool's.
//
// Started by the test (the outer role), it makes a pseudoconsole and runs
// itself inside it with "--inner" first; only a process on the console can
// open CONOUT$ and read back its screen.
// The pseudoconsole came with Windows 10 1809.
#define NTDDI_VERSION 0x0A000006
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line_windows.hpp"

namespace {

constexpr SHORT columns = 160;
constexpr SHORT rows = 60;
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD WINAPI drain(void *pipe)
{
    char buf[4096];
    DWORD n;
    while (ReadFile(static_cast<HANDLE>(pipe), buf, sizeof buf, &n, nullptr) && n > 0) {
    }
    return 0;
}

int outer(const std::vector<std::string> &args)
{
    HANDLE in_read, in_write, out_read, out_write;
    if (!CreatePipe(&in_read, &in_write, nullptr, 0) || !CreatePipe(&out_read, &out_write, nullptr, 0))
        return 120;
    HPCON console;
    if (FAILED(CreatePseudoConsole({columns, rows}, in_read, out_write, 0, &console)))
        return 121;
    // What the console draws is not looked at, but must be taken.
    HANDLE drainer = CreateThread(nullptr, 0, drain, out_read, 0, nullptr);

    STARTUPINFOEXA si = {};
    si.StartupInfo.cb = sizeof si;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    InitializeProcThreadAttributeList(si.lpAttributeList, 1, 0, &size);
    UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console,
                              nullptr, nullptr);
    char self[MAX_PATH + 1];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::vector<std::string> line = {self, "--inner"};
    line.insert(line.end(), args.begin(), args.end());
    std::string text = kit::testing::command_line(line);
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(self, text.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                        &si.StartupInfo, &pi))
        return 122;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 123;
    GetExitCodeProcess(pi.hProcess, &code);
    ClosePseudoConsole(console);
    CloseHandle(out_write);
    WaitForSingleObject(drainer, 5000);
    return static_cast<int>(code);
}

std::string screen_text(HANDLE console)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info))
        return "";
    std::string text;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::vector<wchar_t> cells(static_cast<std::size_t>(info.dwSize.X));
        DWORD n = 0;
        ReadConsoleOutputCharacterW(console, cells.data(), static_cast<DWORD>(cells.size()), {0, y}, &n);
        while (n > 0 && cells[n - 1] == L' ')
            --n;
        std::string utf8(n * 3, '\0');
        int k = n > 0 ? WideCharToMultiByte(CP_UTF8, 0, cells.data(), static_cast<int>(n), utf8.data(),
                                            static_cast<int>(utf8.size()), nullptr, nullptr)
                      : 0;
        utf8.resize(static_cast<std::size_t>(k));
        text += utf8;
        text += '\n';
    }
    while (text.ends_with("\n\n"))
        text.pop_back();
    return text == "\n" ? "" : text;
}

bool write_whole(const std::string &path, const std::string &bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    bool ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
    return ok;
}

int inner(const std::vector<std::string> &args)
{
    const UINT code_page = static_cast<UINT>(std::strtoul(args[0].c_str(), nullptr, 10));
    const std::string streams = args[1];
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherited, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE || !SetConsoleOutputCP(code_page))
        return 124;
    auto stream = [&](char which, const std::string &file) {
        if (streams.find(which) != std::string::npos)
            return console;
        return CreateFileA(file.c_str(), GENERIC_WRITE, share_all, &inherited, CREATE_ALWAYS, 0, nullptr);
    };
    HANDLE out = stream('1', args[2]);
    HANDLE err = stream('2', args[3]);
    HANDLE in = CreateFileA("NUL", GENERIC_READ, share_all, &inherited, OPEN_EXISTING, 0, nullptr);

    std::vector<std::string> tool(args.begin() + 5, args.end());
    std::string text = kit::testing::command_line(tool);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(tool[0].c_str(), text.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return 125;
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 126;
    GetExitCodeProcess(pi.hProcess, &code);
    if (!write_whole(args[4], screen_text(console)))
        return 127;
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--inner") {
        args.erase(args.begin());
        return args.size() >= 6 ? inner(args) : 2;
    }
    return args.size() >= 6 ? outer(args) : 2;
}

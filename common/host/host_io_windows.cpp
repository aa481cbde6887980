// The stream layer's host calls on Windows: HANDLEs, the console API.
#include "host/host_io.hpp"

#include <optional>

#include <algorithm>

#include "host/handles_windows.hpp"

namespace kit::host {

const std::string_view own_line_end = "\r\n";

namespace {

descriptor descriptor_of(HANDLE h)
{
    return reinterpret_cast<descriptor>(h);
}

bool is_console(HANDLE h)
{
    DWORD mode;
    return GetConsoleMode(h, &mode) != 0;
}

// One ReadFile or WriteFile moves at most this much.
constexpr std::size_t max_transfer = 1u << 30;

// UTF-8 text to a console in UTF-16, so that it reads right whatever the
// console's code page.  The stream hands over whole characters.
write_outcome write_console_utf8(HANDLE h, const unsigned char *src, std::size_t n)
{
    constexpr std::size_t piece = 2048;
    wchar_t wide[piece];
    while (n > 0) {
        std::size_t k = std::min(n, piece);
        // Not within a character: back off over continuation bytes.
        while (k < n && k > 0 && (src[k] & 0xC0) == 0x80)
            --k;
        if (k == 0)
            k = std::min(n, piece);
        int w = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char *>(src), static_cast<int>(k), wide,
                                    static_cast<int>(piece));
        for (int at = 0; at < w;) {
            DWORD done = 0;
            if (!WriteConsoleW(h, wide + at, static_cast<DWORD>(w - at), &done, nullptr) || done == 0)
                return write_outcome::failed;
            at += static_cast<int>(done);
        }
        src += k;
        n -= k;
    }
    return write_outcome::done;
}

}  // namespace

std::ptrdiff_t read_some(descriptor d, void *dst, std::size_t n)
{
    DWORD got = 0;
    if (ReadFile(handle_of(d), dst, static_cast<DWORD>(std::min(n, max_transfer)), &got, nullptr))
        return static_cast<std::ptrdiff_t>(got);
    // A pipe whose writer has closed its end is at its end.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

write_outcome write_all(descriptor d, const unsigned char *src, std::size_t n, bool utf8_text)
{
    HANDLE h = handle_of(d);
    if (utf8_text && is_console(h))
        return write_console_utf8(h, src, n);
    // A pipe in non-blocking mode takes nothing while it lacks room for the
    // whole piece: the piece is halved and offered again after a pause, as
    // Windows has no call that waits until a pipe is writable.
    std::size_t piece = std::min(n, max_transfer);
    while (n > 0) {
        piece = std::min(piece, n);
        DWORD done = 0;
        if (!WriteFile(h, src, static_cast<DWORD>(piece), &done, nullptr)) {
            DWORD e = GetLastError();
            hold_if_breaking();
            if (e == ERROR_NO_DATA || e == ERROR_BROKEN_PIPE)
                return write_outcome::reader_gone;
            return write_outcome::failed;
        }
        if (done == 0) {
            if (piece > 1)
                piece /= 2;
            else
                Sleep(1);
            continue;
        }
        src += done;
        n -= done;
    }
    return write_outcome::done;
}

bool write_all_at(descriptor d, std::uint64_t offset, const unsigned char *src, std::size_t n)
{
    while (n > 0) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD done = 0;
        const auto k = static_cast<DWORD>(std::min(n, max_transfer));
        if (!WriteFile(handle_of(d), src, k, &done, &at) || done == 0) {
            hold_if_breaking();
            return false;
        }
        src += done;
        offset += done;
        n -= done;
    }
    return true;
}

bool read_all_at(descriptor d, std::uint64_t offset, unsigned char *dst, std::size_t n)
{
    while (n > 0) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD done = 0;
        const auto k = static_cast<DWORD>(std::min(n, max_transfer));
        if (!ReadFile(handle_of(d), dst, k, &done, &at) || done == 0)
            return false;
        dst += done;
        offset += done;
        n -= done;
    }
    return true;
}

bool set_size(descriptor d, std::uint64_t size)
{
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    if (SetFilePointerEx(handle_of(d), end, nullptr, FILE_BEGIN) && SetEndOfFile(handle_of(d)))
        return true;
    hold_if_breaking();
    return false;
}

bool seek_to_start(descriptor d)
{
    HANDLE h = handle_of(d);
    LARGE_INTEGER zero = {};
    // A pipe or a console has no position to go back to.
    return GetFileType(h) == FILE_TYPE_DISK && SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
}

namespace {

constexpr DWORD standard_ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// How many of the standard streams the process was given this handle as.
int standard_uses(HANDLE h)
{
    int uses = 0;
    for (DWORD id : standard_ids)
        uses += GetStdHandle(id) == h ? 1 : 0;
    return uses;
}

}  // namespace

bool close(descriptor d)
{
    // A parent may give one handle as two standard streams (hStdOutput ==
    // hStdError): closing it for one would close it for the other, which
    // still writes to it.  It stays open for the process's life.
    HANDLE h = handle_of(d);
    if (standard_uses(h) > 1)
        return true;
    // An output's handle may have gone already, with its temporary file.
    if (!output_handle_closing(h))
        return true;
    return CloseHandle(h) != 0;
}

bool is_terminal(descriptor d)
{
    return is_console(handle_of(d));
}

bool is_regular_file(descriptor d)
{
    BY_HANDLE_FILE_INFORMATION info;
    HANDLE h = handle_of(d);
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::uint64_t> regular_file_size(descriptor d)
{
    LARGE_INTEGER size;
    if (!is_regular_file(d) || !GetFileSizeEx(handle_of(d), &size))
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<file_stamp> regular_file_stamp(descriptor d)
{
    FILE_BASIC_INFO times;
    FILE_STANDARD_INFO standard;
    if (!is_regular_file(d) || !GetFileInformationByHandleEx(handle_of(d), FileBasicInfo, &times, sizeof times) ||
        !GetFileInformationByHandleEx(handle_of(d), FileStandardInfo, &standard, sizeof standard))
        return std::nullopt;
    return file_stamp{static_cast<std::uint64_t>(standard.EndOfFile.QuadPart), times.LastWriteTime.QuadPart,
                      times.ChangeTime.QuadPart, standard.NumberOfLinks};
}

namespace {

// Two handles on one object, as "2>&1" makes a second handle by copying
// the first.  The call came with Windows 10 and is looked up, so that the
// tools still start where it is missing.
bool same_object(HANDLE a, HANDLE b)
{
    using compare_fn = BOOL(WINAPI *)(HANDLE, HANDLE);
    static const compare_fn compare = [] {
        HMODULE base = GetModuleHandleA("kernelbase.dll");
        return reinterpret_cast<compare_fn>(
            reinterpret_cast<void *>(base ? GetProcAddress(base, "CompareObjectHandles") : nullptr));
    }();
    return compare && compare(a, b);
}

// One file under two handles opened each on its own.
bool same_disk_file(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return GetFileType(a) == FILE_TYPE_DISK && GetFileType(b) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace

bool same_file_or_pipe(descriptor a, descriptor b)
{
    HANDLE ha = handle_of(a);
    HANDLE hb = handle_of(b);
    return ha == hb || same_object(ha, hb) || same_disk_file(ha, hb);
}

namespace {

// Started without it, or with a handle that is no longer open.
bool missing(HANDLE h)
{
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return true;
    return GetFileType(h) == FILE_TYPE_UNKNOWN && GetLastError() == ERROR_INVALID_HANDLE;
}

}  // namespace

void prepare_process()
{
    // A missing standard handle is given the null device: its texts go
    // nowhere, and a data stream on it (records on standard output)
    // succeeds as on /dev/null.  Windows has no signal for a reader that goes away: a
    // write reports it.
    for (int which = 0; which < 3; ++which) {
        if (!missing(GetStdHandle(standard_ids[which])))
            continue;
        note_started_without(which);
        HANDLE nul = CreateFileA("NUL", which == 0 ? GENERIC_READ : GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (nul == INVALID_HANDLE_VALUE)
            ExitProcess(1);  // no safe place for the texts; nothing written yet
        SetStdHandle(standard_ids[which], nul);
    }
}

descriptor standard_descriptor(int which)
{
    return descriptor_of(GetStdHandle(standard_ids[which]));
}

bool is_standard(descriptor d)
{
    return standard_uses(handle_of(d)) > 0;
}

void end_process(int status)
{
    ExitProcess(static_cast<UINT>(status));
}

std::int64_t monotonic_ms()
{
    return static_cast<std::int64_t>(GetTickCount64());
}

std::size_t user_text_to_utf8(std::string_view &text, char *out, std::size_t room)
{
    // The user's bytes are text in the ANSI code page, taken a character
    // at a time: one byte, or a lead byte and the byte after it (which, not
    // being a second byte, can come out as two characters, each at most 3
    // bytes in UTF-8).
    constexpr std::size_t most = 6;
    std::size_t used = 0;
    while (!text.empty() && room - used >= most) {
        std::size_t length = text.size() > 1 && IsDBCSLeadByte(static_cast<BYTE>(text[0])) ? 2 : 1;
        wchar_t wide[2];
        int w = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(length), wide, 2);
        int u = w > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, w, out + used, static_cast<int>(room - used),
                                            nullptr, nullptr)
                      : 0;
        if (u <= 0) {
            // Nothing the code page reads: a mark, and on.
            out[used] = '?';
            u = 1;
            length = 1;
        }
        used += static_cast<std::size_t>(u);
        text.remove_prefix(length);
    }
    return used;
}

}  // namespace kit::host

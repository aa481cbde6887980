// The converters' data files on Windows: CreateFileW with the names as
// typed, read in the ANSI code page (host_names_windows.hpp), the volume
// serial number and file index.
#include "host_files.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "file_names.hpp"
#include "host_names_windows.hpp"

namespace kit {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handle_of(host::descriptor d)
{
    return reinterpret_cast<HANDLE>(d);
}

// Regular means a file on a disk that is no directory; a device, pipe or
// console has no index to compare.
file_id id_of(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info))
        return {};
    return {info.dwVolumeSerialNumber,
            static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

bool has_attribute(HANDLE h, DWORD attribute)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & attribute) != 0;
}

// A name in the device namespace (\\.\PIPE\X, \\.\COM1) is opened only
// to be used: to look at one first would already be a client of a pipe.
bool names_a_device(std::string_view typed)
{
    return typed.size() > 4 && (typed[0] == '\\' || typed[0] == '/') && (typed[1] == '\\' || typed[1] == '/') &&
           typed[2] == '.' && (typed[3] == '\\' || typed[3] == '/');
}

// Read-only is the attribute, tested before the open: whoever could write
// to the file anyway (an administrator, wine's root) must not.
bool is_read_only(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Opens what exists (a device or pipe as it is), else creates a new file;
// nothing is cut here.
HANDLE open_or_create_for_writing(const std::wstring &path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND)
            return h;
        h = CreateFileW(path.c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        // Made by someone else in between: open it as it now exists.
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return h;
    }
    return INVALID_HANDLE_VALUE;
}

// A handle that passed its checks becomes the stream of a data file; one
// that did not is closed.
bool take_or_close(stream &s, HANDLE h, bool refused, stream_mode mode, file_id *id)
{
    if (refused) {
        CloseHandle(h);
        return false;
    }
    if (id)
        *id = id_of(h);
    s.attach(reinterpret_cast<host::descriptor>(h), mode);
    s.exit_on_fault();
    return true;
}

// Any file or directory, for its identity only.
HANDLE open_to_look_at(std::string_view typed)
{
    return CreateFileW(wide_name(typed).c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

struct split_name {
    std::string directory;  // with its separator or drive ":"
    std::string last;
};

split_name split(std::string_view typed)
{
    std::size_t sep = last_separator(typed);
    if (sep != std::string_view::npos)
        return {std::string(typed.substr(0, sep + 1)), std::string(typed.substr(sep + 1))};
    // A:ROM.BIN is ROM.BIN in the current directory of drive A.
    if (names_drive(typed) && typed.size() >= 2 && typed[1] == ':')
        return {std::string(typed.substr(0, 2)), std::string(typed.substr(2))};
    return {".", std::string(typed)};
}

// The host's comparison of names: the same but for case.
bool same_name(const std::string &a, const std::string &b)
{
    std::wstring wa(a.size() + 1, L'\0'), wb(b.size() + 1, L'\0');
    int na = MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), wa.data(),
                                 static_cast<int>(wa.size()));
    int nb = MultiByteToWideChar(CP_ACP, 0, b.data(), static_cast<int>(b.size()), wb.data(),
                                 static_cast<int>(wb.size()));
    return CompareStringOrdinal(wa.data(), na, wb.data(), nb, TRUE) == CSTR_EQUAL;
}

}  // namespace

file_id file_id_of(host::descriptor fd)
{
    return id_of(handle_of(fd));
}

bool names_same_file(std::string_view a, std::string_view b)
{
    // A device is never the same file.
    if (names_a_device(a) || names_a_device(b))
        return false;
    HANDLE ha = open_to_look_at(a);
    HANDLE hb = open_to_look_at(b);
    const bool a_exists = ha != INVALID_HANDLE_VALUE;
    const bool b_exists = hb != INVALID_HANDLE_VALUE;
    bool same = a_exists && b_exists && same_file(id_of(ha), id_of(hb));
    if (a_exists)
        CloseHandle(ha);
    if (b_exists)
        CloseHandle(hb);
    if (a_exists || b_exists)
        return same;
    // Neither exists yet: one file when both would be made under the same
    // name, whatever its case, in the same directory.
    const split_name sa = split(a), sb = split(b);
    if (!same_name(sa.last, sb.last))
        return false;
    HANDLE da = open_to_look_at(sa.directory);
    HANDLE db = open_to_look_at(sb.directory);
    same = false;
    if (da != INVALID_HANDLE_VALUE && db != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION ia, ib;
        same = GetFileInformationByHandle(da, &ia) && GetFileInformationByHandle(db, &ib) &&
               ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
               ia.nFileIndexLow == ib.nFileIndexLow;
    }
    if (da != INVALID_HANDLE_VALUE)
        CloseHandle(da);
    if (db != INVALID_HANDLE_VALUE)
        CloseHandle(db);
    return same;
}

bool open_input(stream &s, std::string_view typed, stream_mode mode, file_id *id)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
    HANDLE h = CreateFileW(wide_name(typed).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    return take_or_close(s, h, has_attribute(h, FILE_ATTRIBUTE_DIRECTORY), mode, id);
}

bool open_output(stream &s, std::string_view typed, stream_mode mode,
                 std::initializer_list<file_id> inputs, file_id *id)
{
    const std::wstring path = wide_name(typed);
    if (!names_a_device(typed) && is_read_only(path))
        return false;
    // Open without cutting: the file is looked at before anything is lost.
    HANDLE h = open_or_create_for_writing(path);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const file_id opened = id_of(h);
    bool refused = has_attribute(h, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
    for (const file_id &in : inputs)
        refused = refused || same_file(in, opened);
    if (!refused && opened.regular && !SetEndOfFile(h))
        refused = true;
    return take_or_close(s, h, refused, mode, id);
}

}  // namespace kit

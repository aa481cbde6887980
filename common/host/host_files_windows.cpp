// The converters' data files on Windows: CreateFileW with the names as
// typed, read in the ANSI code page (host_names_windows.hpp), the volume
// serial number and file index.
#include "host/host_files.hpp"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "host/handles_windows.hpp"
#include "host/host_paths.hpp"
#include "host/host_names_windows.hpp"

#include <winternl.h>

namespace kit {
namespace {

// A drive letter and ":", in a name of bytes or of wide characters.
template <class Name>
bool starts_with_drive(const Name &name)
{
    const auto c = name.empty() ? 0 : name[0];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return letter && name.size() >= 2 && name[1] == ':';
}

// Regular means a file on a disk that is no directory; a device, pipe or
// console has no index to compare.
file_id id_of(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info))
        return {};
    return id_from(info, (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0);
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
    // A:ROM.BIN is ROM.BIN in the current directory of drive A.
    const std::size_t start = last_component_start(typed);
    if (start == 0)
        return {".", std::string(typed)};
    return {std::string(typed.substr(0, start)), std::string(typed.substr(start))};
}

// A name from a call that stores it in room and says how long it is, or,
// where room is too small, how much room it needs; empty where it fails.
template <class Call>
std::wstring name_from(Call call)
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = call(name.data(), static_cast<DWORD>(name.size()));
        if (n == 0)
            return {};
        if (n < name.size()) {
            name.resize(n);
            return name;
        }
        name.resize(n);
    }
}

// The host's comparison of names: the same but for case.
bool same_name(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The name as the host makes it whole: from the current directory (of its
// drive), "." and ".." gone, and a trailing "." or space of its last
// component dropped, as every open drops it.  Empty where the host cannot
// make one.
std::wstring full_name(std::string_view typed)
{
    const std::wstring wide = wide_name(typed);
    return name_from([&](wchar_t *room, DWORD size) { return GetFullPathNameW(wide.c_str(), size, room, nullptr); });
}

}  // namespace

std::size_t drive_prefix_length(std::string_view name)
{
    return starts_with_drive(name) ? 2 : 0;
}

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
    // Neither exists yet: one file where the host makes both names one (E
    // and E., a and "A ": a trailing dot or space dropped, the case
    // ignored), or where both would be made under the same name in
    // directories that are one.
    const std::wstring full_a = full_name(a);
    if (!full_a.empty() && same_name(full_a, full_name(b)))
        return true;
    const split_name sa = split(a), sb = split(b);
    if (!same_name(full_name(sa.last), full_name(sb.last)))
        return false;
    HANDLE da = open_to_look_at(sa.directory);
    HANDLE db = open_to_look_at(sb.directory);
    same = false;
    if (da != INVALID_HANDLE_VALUE && db != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION ia, ib;
        // Directories: compared as the files they are.
        same = GetFileInformationByHandle(da, &ia) && GetFileInformationByHandle(db, &ib) &&
               same_file(id_from(ia, true), id_from(ib, true));
    }
    if (da != INVALID_HANDLE_VALUE)
        CloseHandle(da);
    if (db != INVALID_HANDLE_VALUE)
        CloseHandle(db);
    return same;
}

bool names_standard_output(std::string_view typed)
{
    if (names_a_device(typed))
        return false;
    HANDLE look = open_to_look_at(typed);
    if (look == INVALID_HANDLE_VALUE)
        return false;
    const file_id named = id_of(look);
    CloseHandle(look);
    return same_file(named, id_of(GetStdHandle(STD_OUTPUT_HANDLE)));
}

host::descriptor host::open_for_reading(std::string_view typed, file_id *id, std::optional<file_stamp> *stamp)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
    HANDLE h = CreateFileW(wide_name(typed).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return no_descriptor;
    if (has_attribute(h, FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return no_descriptor;
    }
    if (id)
        *id = id_of(h);
    if (stamp)
        *stamp = regular_file_stamp(reinterpret_cast<descriptor>(h));
    return reinterpret_cast<descriptor>(h);
}

namespace {

// ---- outputs under a temporary name until the run has finished well ----

struct pending_output {
    std::wstring temporary;  // hidden, beside target
    std::wstring target;     // the name it takes
    DWORD attributes;        // what the target is to have
    HANDLE handle;           // INVALID_HANDLE_VALUE once closed
    // While the outputs take their names: the replaced file's hidden name,
    // until every output has its own.
    std::wstring replaced;
};

// Shared with the console's control handler, which runs on a thread of
// its own.
std::vector<pending_output> pending;
// Handles that removing the temporary files closed while a stream still
// held them.
std::vector<HANDLE> closed_for_removal;
CRITICAL_SECTION pending_lock;
bool handler_installed = false;
std::atomic<bool> breaking{false};

class pending_locked {
public:
    pending_locked() { EnterCriticalSection(&pending_lock); }
    ~pending_locked() { LeaveCriticalSection(&pending_lock); }
    pending_locked(const pending_locked &) = delete;
    pending_locked &operator=(const pending_locked &) = delete;
};

void remove_temporaries()
{
    // Closed first: a file deleted while open stays in its directory until
    // its last handle goes, which under wine can be after the parent has
    // seen the tool exit.
    for (pending_output &p : pending) {
        if (p.handle != INVALID_HANDLE_VALUE) {
            CloseHandle(p.handle);
            closed_for_removal.push_back(p.handle);
            p.handle = INVALID_HANDLE_VALUE;
        }
        DeleteFileW(p.temporary.c_str());
    }
}

// Ctrl-C and Ctrl-Break leave no temporary file; the default handler then
// ends the process as it would have.  The list stays locked: the run's own
// thread, until the process ends, neither makes another temporary file nor
// gives one its name.
BOOL WINAPI remove_temporaries_on_break(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        // Before any handle is closed under the run's thread.
        breaking = true;
        EnterCriticalSection(&pending_lock);
        remove_temporaries();
        pending.clear();
    }
    return FALSE;
}

void install_break_handler()
{
    if (handler_installed)
        return;
    handler_installed = true;
    InitializeCriticalSection(&pending_lock);
    SetConsoleCtrlHandler(remove_temporaries_on_break, TRUE);
}

// last_component_start() for a name as the host's wide calls take it (a
// link's target comes so): after the last separator, or after the drive
// of A:ROM.BIN.
std::size_t name_start(const std::wstring &path)
{
    const std::size_t sep = path.find_last_of(L"\\/");
    if (sep != std::wstring::npos)
        return sep + 1;
    return starts_with_drive(path) ? 2 : 0;
}

// ".<name>.<suffix>" in the directory of target.  The name is cut short so
// that the temporary one stays within a component's length.
constexpr std::size_t temporary_name_room = 200;

std::wstring temporary_name(const std::wstring &target, unsigned attempt)
{
    const std::size_t base = name_start(target);
    std::wstring name = target.substr(0, base) + L".";
    name.append(target, base, temporary_name_room);
    name += L'.';
    unsigned long tag = GetCurrentProcessId() * 7919ul + attempt;
    for (int i = 0; i < 6; ++i, tag /= 36)
        name += L"0123456789abcdefghijklmnopqrstuvwxyz"[tag % 36];
    return name;
}

// The temporary name is cut short to fit; a new name that is itself
// longer than a component of any Windows volume (255 UTF-16 units) must
// fail at the open, as it would without one.
bool name_fits(const std::wstring &target)
{
    return target.size() - name_start(target) <= 255;
}

// A new hidden file beside the target, registered for the commit;
// INVALID_HANDLE_VALUE where the directory cannot take one, with the
// host's reason in error.
HANDLE create_temporary(const std::wstring &target, DWORD attributes, DWORD &error)
{
    install_break_handler();
    // Locked from the creation on, so that a Ctrl-C finds every file made.
    pending_locked locked;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = temporary_name(target, attempt);
        // Readable too, so that a check of the image can read back what
        // was laid out.
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
            continue;
        if (h != INVALID_HANDLE_VALUE)
            pending.push_back({std::move(name), target, attributes, h, {}});
        else
            error = GetLastError();
        return h;
    }
    error = ERROR_FILE_EXISTS;
    return INVALID_HANDLE_VALUE;
}

// A directory that refuses new files by its permissions, or a medium that
// takes no writes: the existing file is written in place.  A full disk or
// quota is not such a directory.
bool takes_no_new_file(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

// Another program holds the file open without letting it be deleted (an
// EPROM programmer, an emulator, a hex viewer): no file can take its name
// at the end of the run.
bool held_without_delete_sharing(const std::wstring &path)
{
    HANDLE h = CreateFileW(path.c_str(), DELETE, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// A handle that may write anywhere in its file, not only at its end.  The
// access it was granted is asked, as wine lets a handle that only appends
// cut its file all the same.  The call is looked up in ntdll, which every
// process has loaded.
bool writes_anywhere(HANDLE h)
{
    static const auto query = [] {
        HMODULE nt = GetModuleHandleA("ntdll.dll");
        return reinterpret_cast<decltype(&NtQueryObject)>(
            reinterpret_cast<void *>(nt ? GetProcAddress(nt, "NtQueryObject") : nullptr));
    }();
    PUBLIC_OBJECT_BASIC_INFORMATION info = {};
    return query && query(h, ObjectBasicInformation, &info, sizeof info, nullptr) >= 0 &&
           (info.GrantedAccess & FILE_WRITE_DATA) != 0;
}

// cmd opens a redirection sharing it for reading only, so that a second
// open for writing fails: the output that is standard output's file is
// written through a copy of that handle, cut to length 0 as the open would
// cut it.  INVALID_HANDLE_VALUE where that handle cannot write the output
// where it goes (one that only appends); the file is then opened again.
HANDLE copy_of_standard_output()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), copy;
    if (!writes_anywhere(out) ||
        !DuplicateHandle(GetCurrentProcess(), out, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return INVALID_HANDLE_VALUE;
    LARGE_INTEGER start = {};
    if (SetFilePointerEx(copy, start, nullptr, FILE_BEGIN) && SetEndOfFile(copy))
        return copy;
    CloseHandle(copy);
    return INVALID_HANDLE_VALUE;
}

bool same_as_a_standard_stream(const file_id &id)
{
    return same_file(id, id_of(GetStdHandle(STD_OUTPUT_HANDLE))) ||
           same_file(id, id_of(GetStdHandle(STD_ERROR_HANDLE)));
}

// The file an open handle is on, by its full name: where a symbolic link
// ends.  Empty when the host cannot say.
std::wstring final_path_of(HANDLE h)
{
    return name_from([&](wchar_t *room, DWORD size) {
        return GetFinalPathNameByHandleW(h, room, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
}

// What stands under an output's name before the run.
struct standing_file {
    bool exists = false;
    DWORD attributes = 0;
    file_id id;
    std::wstring final_path;  // of a regular file
};

// Looked at through a handle that follows links, so that the attributes
// and the name are those of the file a link ends at.  A device name (NUL,
// CON) opens as the device.
standing_file look_at(std::string_view typed, const std::wstring &path)
{
    standing_file now;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    now.exists = attributes != INVALID_FILE_ATTRIBUTES;
    now.attributes = now.exists ? attributes : 0;
    HANDLE look = open_to_look_at(typed);
    if (look == INVALID_HANDLE_VALUE)
        return now;
    now.exists = true;
    now.id = id_of(look);
    BY_HANDLE_FILE_INFORMATION info;
    if (now.id.regular && GetFileInformationByHandle(look, &info)) {
        now.attributes = info.dwFileAttributes;
        now.final_path = final_path_of(look);
    }
    CloseHandle(look);
    return now;
}

// The attributes a replacing file takes over: the ones a file can be
// given (not the read-only one, which refused the output).
DWORD kept_attributes(DWORD attributes)
{
    attributes &= FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace

host::descriptor host::open_for_writing(std::string_view typed, std::span<const file_id> inputs, file_id *id,
                                        bool *temporary)
{
    const std::wstring path = wide_name(typed);
    const bool device = names_a_device(typed);
    const standing_file now = device ? standing_file{} : look_at(typed, path);
    if (now.exists && (now.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return no_descriptor;
    for (const file_id &in : inputs)
        if (same_file(in, now.id))
            return no_descriptor;
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    // A device, pipe or console is written as it is, and so is a file that
    // a standard stream is on.
    const bool direct = device || (now.exists && (!now.id.regular || same_as_a_standard_stream(now.id)));
    if (!direct) {
        // A symbolic link stays: the file it ends at is the one replaced.
        const std::wstring &target = now.final_path.empty() ? path : now.final_path;
        if (!now.exists && !name_fits(target))
            return no_descriptor;
        if (now.exists && held_without_delete_sharing(target))
            return no_descriptor;
        h = create_temporary(target, now.exists ? kept_attributes(now.attributes) : FILE_ATTRIBUTE_NORMAL, error);
        if (h == INVALID_HANDLE_VALUE && !takes_no_new_file(error))
            return no_descriptor;
    }
    if (temporary)
        *temporary = h != INVALID_HANDLE_VALUE;
    if (direct && same_file(now.id, id_of(GetStdHandle(STD_OUTPUT_HANDLE))))
        h = copy_of_standard_output();
    // Where the directory takes no new file, the file is written in place.
    if (h == INVALID_HANDLE_VALUE && (direct || now.exists)) {
        h = open_or_create_for_writing(path);
        if (h != INVALID_HANDLE_VALUE && id_of(h).regular && !SetEndOfFile(h)) {
            CloseHandle(h);
            h = INVALID_HANDLE_VALUE;
        }
    }
    if (h == INVALID_HANDLE_VALUE)
        return no_descriptor;
    if (id)
        *id = now.exists ? now.id : id_of(h);
    return reinterpret_cast<descriptor>(h);
}

namespace {

// The output takes its name; a file it replaces keeps a hidden name of its
// own (a second link, or its name moved where the volume has no links)
// until every output has its name.
bool place(pending_output &p, bool undone_if_later_fails)
{
    // The temporary file's hidden attribute is not the output's.
    SetFileAttributesW(p.temporary.c_str(), p.attributes);
    if (!undone_if_later_fails || GetFileAttributesW(p.target.c_str()) == INVALID_FILE_ATTRIBUTES)
        return MoveFileExW(p.temporary.c_str(), p.target.c_str(), MOVEFILE_REPLACE_EXISTING);
    for (unsigned attempt = 100; attempt < 200; ++attempt) {
        std::wstring aside = temporary_name(p.target, attempt);
        const bool linked = CreateHardLinkW(aside.c_str(), p.target.c_str(), nullptr);
        if (!linked && GetLastError() == ERROR_ALREADY_EXISTS)
            continue;
        if (!linked && !MoveFileExW(p.target.c_str(), aside.c_str(), 0)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return false;
        }
        if (!MoveFileExW(p.temporary.c_str(), p.target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            if (linked)
                DeleteFileW(aside.c_str());
            else
                MoveFileExW(aside.c_str(), p.target.c_str(), 0);
            return false;
        }
        p.replaced = std::move(aside);
        return true;
    }
    return false;
}

// Undoes place(): the old file has its name again and the new one is a
// temporary file again, or the name is free again.
void put_back(pending_output &p)
{
    if (p.replaced.empty()) {
        MoveFileExW(p.target.c_str(), p.temporary.c_str(), 0);
        return;
    }
    MoveFileExW(p.replaced.c_str(), p.target.c_str(), MOVEFILE_REPLACE_EXISTING);
    p.replaced.clear();
}

}  // namespace

bool output_handle_closing(HANDLE h)
{
    if (!handler_installed)
        return true;
    pending_locked locked;
    // The closed ones first: a handle's number may come again for a new
    // output, which is then still open.
    const auto closed = std::find(closed_for_removal.begin(), closed_for_removal.end(), h);
    if (closed != closed_for_removal.end()) {
        closed_for_removal.erase(closed);
        return false;
    }
    for (pending_output &p : pending)
        if (p.handle == h)
            p.handle = INVALID_HANDLE_VALUE;
    return true;
}

void hold_if_breaking()
{
    while (breaking)
        Sleep(INFINITE);
}

namespace host {

bool rename_outputs()
{
    if (!handler_installed)
        return true;
    pending_locked locked;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // No later rename can fail that would undo the last one.
        if (!place(pending[i], i + 1 < pending.size())) {
            // No output keeps its new file while another keeps its old one.
            while (i-- > 0)
                put_back(pending[i]);
            return false;
        }
    }
    for (const pending_output &p : pending)
        if (!p.replaced.empty())
            DeleteFileW(p.replaced.c_str());
    pending.clear();
    return true;
}

void remove_outputs()
{
    if (!handler_installed)
        return;
    pending_locked locked;
    remove_temporaries();
    pending.clear();
}

}  // namespace host

}  // namespace kit

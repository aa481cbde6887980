// The wildcard delete's directory on Windows: FindFirstFileW and FindNextFileW over the
// directory, its names matched as bytes in the ANSI code page, as the ...A
// calls give them; the attributes decide what is an ordinary file, and each
// listed file is deleted through a handle of its own.
#include "host/host_directory.hpp"


#include "host/handles_windows.hpp"
#include "host/host_names_windows.hpp"

namespace kit {
namespace {

// Never taken by a wildcard delete: a directory, a symbolic link or
// junction, a file hidden or kept by the system.
constexpr DWORD not_ordinary =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The entry itself, never what a reparse point leads to.
HANDLE open_entry(const std::string &path, DWORD access)
{
    return CreateFileW(wide_name(path).c_str(), access, share_all, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Which file the handle is on, when it is ordinary and writable.
bool ordinary_and_writable(HANDLE h, file_id &id)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (not_ordinary | FILE_ATTRIBUTE_READONLY)) != 0)
        return false;
    id = id_from(info, true);
    return true;
}

}  // namespace

struct directory_listing::state {
    HANDLE find = INVALID_HANDLE_VALUE;
    bool first_pending = false;  // the entry FindFirstFileW gave is not yet taken
    bool opened = false;
    WIN32_FIND_DATAW entry;
    std::string name;       // the entry's, in the ANSI code page
    std::string directory;  // as typed, the names are appended to it
};

directory_listing::directory_listing(std::string_view typed) : state_(std::make_unique<state>())
{
    // "A:" is the current directory of drive A, "" the current one.
    state_->directory = typed;
    const std::string every = state_->directory + "*";
    state_->find = FindFirstFileW(wide_name(every).c_str(), &state_->entry);
    state_->first_pending = state_->opened = state_->find != INVALID_HANDLE_VALUE;
}

directory_listing::directory_listing(directory_listing &&other) noexcept = default;

directory_listing::~directory_listing()
{
    if (state_ && state_->find != INVALID_HANDLE_VALUE)
        FindClose(state_->find);
}

bool directory_listing::is_open() const
{
    return state_ && state_->opened;
}

bool directory_listing::next_candidate(std::string_view &name)
{
    if (state_->find == INVALID_HANDLE_VALUE)
        return false;
    for (;;) {
        if (state_->first_pending) {
            state_->first_pending = false;
        } else if (!FindNextFileW(state_->find, &state_->entry)) {
            FindClose(state_->find);
            state_->find = INVALID_HANDLE_VALUE;
            return false;
        }
        // "." and ".." are directories; a leading "." is an ordinary name.
        if ((state_->entry.dwFileAttributes & not_ordinary) != 0)
            continue;
        // A name that the code page cannot hold has no form a pattern could
        // match, nor one that would open this file.
        bool whole = false;
        state_->name = ansi_text(state_->entry.cFileName, whole);
        if (whole) {
            name = state_->name;
            return true;
        }
    }
}

bool directory_listing::identify(std::string_view name, file_id &id) const
{
    HANDLE h = open_entry(state_->directory + std::string(name), FILE_READ_ATTRIBUTES);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = ordinary_and_writable(h, id);
    CloseHandle(h);
    return ok;
}

void directory_listing::delete_if_unchanged(const entry &listed) const
{
    if (!is_open())
        return;
    // Looked at and deleted through one handle: what the handle is on is
    // what goes, so nothing put in the listed name's place since can.
    HANDLE h = open_entry(state_->directory + listed.name, DELETE | FILE_READ_ATTRIBUTES);
    if (h == INVALID_HANDLE_VALUE)
        return;
    file_id now;
    if (ordinary_and_writable(h, now) && same_file(now, listed.id)) {
        FILE_DISPOSITION_INFO gone = {TRUE};
        SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
    }
    CloseHandle(h);
}

bool directory_listing::would_delete(const entry &listed) const
{
    if (!is_open())
        return false;
    HANDLE h = open_entry(state_->directory + listed.name, FILE_READ_ATTRIBUTES);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    file_id now;
    const bool same = ordinary_and_writable(h, now) && same_file(now, listed.id);
    CloseHandle(h);
    return same;
}

bool names_ignore_ascii_case()
{
    return true;
}

}  // namespace kit

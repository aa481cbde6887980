/*
 * Reserves a unique name in the temporary folder, then opens it unshared, as a file that goes with
 * its handle.
 */
#include "host/host_scratch.hpp"

#include "host/handles_windows.hpp"

namespace kit::host {

descriptor open_scratch_file()
{
    char dir[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof dir, dir);
    if (length == 0 || length > MAX_PATH)
        return no_descriptor;
    char name[MAX_PATH + 1];
    if (GetTempFileNameA(dir, "rk", 0, name) == 0)
        return no_descriptor;
    // Deleted with its last handle: the process's end removes it.
    const HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // GetTempFileNameA, given 0, has already created an empty file under this name; with no
        // handle open on it, it would stay behind.
        DeleteFileA(name);
        return no_descriptor;
    }
    return reinterpret_cast<descriptor>(h);
}

}  // namespace kit::host

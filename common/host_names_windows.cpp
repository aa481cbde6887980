/*
 * Converts file names between ANSI bytes and the wide strings Windows calls take, one function
 * each way with no shared state; a failed conversion yields an empty string.
 */
#include "host_names_windows.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kit {

std::wstring wide_name(std::string_view typed)
{
    std::wstring wide(typed.size(), L'\0');
    int n = typed.empty() ? 0
                          : MultiByteToWideChar(CP_ACP, 0, typed.data(), static_cast<int>(typed.size()), wide.data(),
                                                static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    // Room for a file name of 8.3 behind a directory, as the calls reckon.
    if (wide.size() < MAX_PATH - 12 || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\"))
        return wide;
    DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(need, L'\0');
    DWORD got = need ? GetFullPathNameW(wide.c_str(), need, full.data(), nullptr) : 0;
    // The sizing call counts the terminating null and the filling call does not, so success means
    // got < need; otherwise the name goes back unprefixed.
    if (got == 0 || got >= need)
        return wide;
    full.resize(got);
    // \\srv\share\f becomes \\?\UNC\srv\share\f.
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string ansi_name(const wchar_t *wide)
{
    int need = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // The -1 length makes need include the null; the 1 on failure keeps size() - 1 below from
    // wrapping.
    std::string name(need > 0 ? static_cast<std::size_t>(need) : 1, '\0');
    if (need > 0)
        WideCharToMultiByte(CP_ACP, 0, wide, -1, name.data(), need, nullptr, nullptr);
    name.resize(name.size() - 1);
    return name;
}

}  // namespace kit

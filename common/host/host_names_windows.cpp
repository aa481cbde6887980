/*
 * Turns typed names into the UTF-16 that wide Windows calls take, and wide text back into ANSI
 * bytes. wide_name widens first, then rewrites a long name as a prefixed full path, falling back
 * to the widened name if no full path can be had. ansi_text picks its route by the active code
 * page, since the two routes learn of lost characters differently.
 */
#include "host/host_names_windows.hpp"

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
    // The prefix turns off the resolving of relative parts and "/", so the path must be made full
    // first. This call counts the closing null and the next one does not, hence success means got
    // < need.
    DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(need, L'\0');
    DWORD got = need ? GetFullPathNameW(wide.c_str(), need, full.data(), nullptr) : 0;
    if (got == 0 || got >= need)
        return wide;
    full.resize(got);
    // A share such as \\srv\dir\f becomes \\?\UNC\srv\dir\f: substr(2) drops its two leading
    // backslashes.
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

namespace {

std::string converted(UINT code_page, DWORD flags, std::wstring_view wide, BOOL *used_default)
{
    const int length = static_cast<int>(wide.size());
    int need = wide.empty() ? 0
                            : WideCharToMultiByte(code_page, flags, wide.data(), length, nullptr, 0, nullptr,
                                                  used_default);
    std::string text(need > 0 ? static_cast<std::size_t>(need) : 0, '\0');
    if (need > 0)
        WideCharToMultiByte(code_page, flags, wide.data(), length, text.data(), need, nullptr, nullptr);
    return text;
}

constexpr bool is_surrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Every surrogate that is not half of a pair as "?".
std::wstring without_lone_surrogates(std::wstring_view wide)
{
    std::wstring mended(wide);
    for (std::size_t i = 0; i < mended.size(); ++i) {
        // The first test alone also passes ordinary characters; the surrogate check below narrows
        // it to a high half. D83D DE00 is stepped over whole, while DE00 alone becomes "?".
        const bool pair = mended[i] <= 0xDBFF && i + 1 < mended.size() && mended[i + 1] >= 0xDC00 &&
                          mended[i + 1] <= 0xDFFF;
        if (!is_surrogate(mended[i]))
            continue;
        if (pair)
            ++i;
        else
            mended[i] = L'?';
    }
    return mended;
}

}  // namespace

std::string ansi_text(std::wstring_view wide, bool &whole)
{
    const UINT code_page = GetACP();
    if (code_page == CP_UTF8) {
        // UTF-8 holds every character but a lone surrogate, and takes no
        // default character: the "?" is put in its place here.
        const std::wstring mended = without_lone_surrogates(wide);
        // Comparing texts keeps a "?" that was already in the name from counting as a loss.
        whole = mended == wide;
        return converted(code_page, 0, mended, nullptr);
    }
    BOOL used_default = FALSE;
    std::string text = converted(code_page, WC_NO_BEST_FIT_CHARS, wide, &used_default);
    whole = !used_default;
    return text;
}

}  // namespace kit

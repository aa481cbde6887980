// The tests' Shift-JIS on Windows: the host's own code page 932.
#include "expect_text.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <stdexcept>

namespace kit::testing {

std::string sjis(const std::string &utf8)
{
    // MultiByteToWideChar fails on a length of 0, which would look like bad UTF-8 below.
    if (utf8.empty())
        return "";
    // UTF-16 never needs more units than UTF-8 has bytes: a four-byte character becomes two units.
    std::wstring wide(utf8.size(), L'\0');
    int w = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                wide.data(), static_cast<int>(wide.size()));
    if (w <= 0)
        throw std::runtime_error("not UTF-8: " + utf8);
    std::string out(utf8.size() * 2 + 16, '\0');
    BOOL lossy = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a character the page lacks could turn into a similar one and
    // leave lossy unset.
    int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), w, out.data(), static_cast<int>(out.size()),
                                nullptr, &lossy);
    if (n <= 0 || lossy)
        throw std::runtime_error("code page 932 lacks: " + utf8);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string user_shown(const std::string &bytes, const std::string &read_in_cp932)
{
    // The readable form must be what code page 932 makes of the bytes.
    std::wstring wide(bytes.size() + 1, L'\0');
    int w = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                static_cast<int>(wide.size()));
    // One UTF-16 unit takes at most three UTF-8 bytes, and the extra one keeps the buffer from
    // being empty.
    std::string utf8(bytes.size() * 3 + 1, '\0');
    int n = w > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide.data(), w, utf8.data(), static_cast<int>(utf8.size()),
                                        nullptr, nullptr)
                  : 0;
    // A failed conversion leaves an empty string, which the comparison then rejects unless empty
    // text was expected.
    utf8.resize(static_cast<std::size_t>(std::max(n, 0)));
    if (utf8 != read_in_cp932)
        throw std::runtime_error("code page 932 reads the bytes as " + utf8 + ", not " + read_in_cp932);
    return read_in_cp932;
}

}  // namespace kit::testing

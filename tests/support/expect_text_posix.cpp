// The tests' Shift-JIS on POSIX: iconv's CP932.
#include "expect_text.hpp"

#include <iconv.h>

#include <stdexcept>

namespace kit::testing {

std::string sjis(const std::string &utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open CP932");
    // CP932 takes at most two bytes for a character, so the whole text fits and one iconv call is
    // enough.
    std::string out(utf8.size() * 2 + 16, '\0');
    char *in_p = const_cast<char *>(utf8.data());
    std::size_t in_left = utf8.size();
    char *out_p = out.data();
    std::size_t out_left = out.size();
    std::size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    // Closed before the result is looked at, so that the throw does not leak it.
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        throw std::runtime_error("iconv: " + utf8);
    // out_left counts the bytes iconv did not fill.
    out.resize(out.size() - out_left);
    return out;
}

std::string user_shown(const std::string &bytes, const std::string &read_in_cp932)
{
    (void)read_in_cp932;
    return bytes;
}

}  // namespace kit::testing

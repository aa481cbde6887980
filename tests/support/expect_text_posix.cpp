#include "expect_text.hpp"

#include <iconv.h>

#include <stdexcept>

#include "record_lines.hpp"

namespace kit::testing {

std::string sjis(const std::string &utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open CP932");
    std::string out(utf8.size() * 2 + 16, '\0');
    char *in_p = const_cast<char *>(utf8.data());
    std::size_t in_left = utf8.size();
    char *out_p = out.data();
    std::size_t out_left = out.size();
    std::size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        throw std::runtime_error("iconv: " + utf8);
    out.resize(out.size() - out_left);
    return out;
}

std::string crlf(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string cannot_open(const std::string &name)
{
    return name + console(" がｵｰﾌﾟﾝできない\n");
}

std::string progress_text(std::uint32_t count)
{
    return "\r\t\r" + hex_text(count, 4);
}

std::string size_text(std::uint32_t size, int hex_digits)
{
    return std::to_string(static_cast<std::int32_t>(size)) + " (0x" + hex_text(size, hex_digits) + ")";
}

}  // namespace kit::testing

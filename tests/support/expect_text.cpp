#include "expect_text.hpp"

#include "record_lines.hpp"

namespace kit::testing {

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

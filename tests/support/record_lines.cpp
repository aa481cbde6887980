#include "record_lines.hpp"

#include <cstdio>

namespace kit::testing {

namespace {

int srec_address_length(int type)
{
    switch (type) {
    case 2:
    case 6:
    case 8:
        return 3;
    case 3:
    case 7:
        return 4;
    default:
        return 2;
    }
}

unsigned byte_sum(std::string_view bytes)
{
    unsigned sum = 0;
    for (unsigned char b : bytes)
        sum += b;
    return sum;
}

}  // namespace

std::string hex_text(std::uint32_t value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*lX", digits, static_cast<unsigned long>(value));
    return buf;
}

std::string hex_text(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

std::string srec_record(int type, std::uint32_t address, std::string_view data)
{
    const int address_length = srec_address_length(type);
    std::string bytes(1, static_cast<char>(address_length + data.size() + 1));
    for (int i = address_length - 1; i >= 0; --i)
        bytes += static_cast<char>(address >> 8 * i);
    bytes += data;
    return bytes + static_cast<char>(0xFF - (byte_sum(bytes) & 0xFF));
}

std::string srec_line(int type, std::uint32_t address, std::string_view data)
{
    std::string line = "S";
    line += static_cast<char>('0' + type);
    line += hex_text(srec_record(type, address, data));
    line += '\n';
    return line;
}

std::string ihex_record(std::uint32_t address, int type, std::string_view data)
{
    std::string bytes{static_cast<char>(data.size()), static_cast<char>(address >> 8), static_cast<char>(address),
                      static_cast<char>(type)};
    bytes += data;
    return bytes + static_cast<char>(0x100 - (byte_sum(bytes) & 0xFF));
}

std::string ihex_line(std::uint32_t address, int type, std::string_view data)
{
    std::string line = ":";
    line += hex_text(ihex_record(address, type, data));
    line += '\n';
    return line;
}

std::string ihex_address_line(int type, std::uint32_t value)
{
    return ihex_line(0, type, std::string{static_cast<char>(value >> 8), static_cast<char>(value)});
}

}  // namespace kit::testing

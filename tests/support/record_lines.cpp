/*
 * Builds S-record and Intel HEX text in two steps: one function lays out a record's raw bytes and
 * appends the checksum, and another turns those bytes into hex between the start mark and LF. The
 * image function on top of them carries an address along, cuts blocks and puts in the
 * upper-address records. Nothing is kept between calls.
 */
#include "record_lines.hpp"

#include <algorithm>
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
    // Eight hex digits hold any 32-bit value, so 16 bytes suffice for widths up to 15.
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
    // The count is one byte, so a type 1 record holds at most 252 data bytes: 2 + 252 + 1 = 255.
    std::string bytes(1, static_cast<char>(address_length + data.size() + 1));
    for (int i = address_length - 1; i >= 0; --i)
        bytes += static_cast<char>(address >> 8 * i);
    bytes += data;
    // Type 9, address 0 and no data give 03 00 00, whose sum 3 makes the checksum FC.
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
    // A sum whose low byte is 0 gives 0x100, which the cast brings back to 0.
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

std::string imgcast_lines(std::string_view bytes, std::uint32_t start)
{
    std::string lines;
    std::uint32_t address = start;
    std::uint32_t upper = 0;
    const auto record = [&](std::string_view part) {
        if (part.empty())
            return;
        if (address >> 16 != upper) {
            upper = address >> 16;
            lines += ihex_address_line(4, upper);
        }
        lines += ihex_line(address & 0xFFFF, 0, part);
        address += static_cast<std::uint32_t>(part.size());
    };
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const std::string_view block = bytes.substr(at, 16);
        // From 0xFFF8 it is 8: a 16-byte block becomes 8 bytes at FFF8, a type 4 record of 1, and
        // 8 bytes at 0000.
        const std::size_t to_boundary = 0x10000 - (address & 0xFFFF);
        record(block.substr(0, std::min(block.size(), to_boundary)));
        if (block.size() > to_boundary)
            record(block.substr(to_boundary));
    }
    return lines;
}

}  // namespace kit::testing

// What the converters write, made independently of them for the fault
// tests: record files, record text, lanes, progress values and summaries,
// from the shared record lines and texts.
#ifndef KIT_FAULTS_EXPECTED_OUTPUTS_HPP
#define KIT_FAULTS_EXPECTED_OUTPUTS_HPP

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expect_text.hpp"
#include "record_lines.hpp"

namespace kit::testing {

// The values of the list up to last.
inline std::vector<std::uint64_t> values_through(const std::vector<std::uint64_t> &values, std::uint64_t last)
{
    std::vector<std::uint64_t> v;
    for (std::uint64_t value : values)
        if (value <= last)
            v.push_back(value);
    return v;
}

// An image as S2 records of 16 bytes from address 0, then an S8 record.
inline std::string s2_file(const std::string &image)
{
    std::string s;
    for (std::size_t i = 0; i < image.size(); i += 16)
        s += srec_line(2, static_cast<std::uint32_t>(i), image.substr(i, 16));
    return s + "S804000000FB\n";
}

// An image as imgcast writes it from address 0, CR LF line ends; with or
// without the end record.
inline std::string ihex_text(const std::string &bytes, bool end_record = true)
{
    const std::string out = crlf(imgcast_lines(bytes, 0));
    return end_record ? out + crlf(ihex_end_line) : out;
}

// The bytes at even (lane 0) or odd (lane 1) offsets.
inline std::string lane(const std::string &bytes, int which)
{
    std::string s;
    for (std::size_t i = static_cast<std::size_t>(which); i < bytes.size(); i += 2)
        s += bytes[i];
    return s;
}

// The pairs of both lanes, then the next byte of the longer one.
inline std::string knit(const std::string &even, const std::string &odd)
{
    std::string s;
    std::size_t i = 0;
    for (; i < even.size() && i < odd.size(); ++i) {
        s += even[i];
        s += odd[i];
    }
    if (i < even.size())
        s += even[i];
    else if (i < odd.size())
        s += odd[i];
    return s;
}

// "\r<head>%ld (0x%0*lX)\n" as each tool's summary writes it.
inline std::string size_line(const std::string &head_utf8, std::uint64_t n, int digits)
{
    return console("\r" + head_utf8) + size_text(static_cast<std::uint32_t>(n), digits) + "\r\n";
}

inline std::string recflat_summary(std::uint64_t size) { return size_line("ﾊﾞｲﾅﾘﾌｧｲﾙｻｲｽﾞ : ", size, 4); }

inline std::string imgcast_summary(std::uint64_t size)
{
    return size_line("入力ﾌｧｲﾙｻｲｽﾞ : ", size, 4) +
           console("\r出力ｱﾄﾞﾚｽ    : 0000~" + hex_text(static_cast<std::uint32_t>(size), 4) + "\n");
}

inline std::string lanefork_summary(std::uint64_t even, std::uint64_t odd)
{
    return size_line("偶数ﾌｧｲﾙｻｲｽﾞ : ", even, 4) + size_line("奇数ﾌｧｲﾙｻｲｽﾞ : ", odd, 4);
}

inline std::string laneknit_summary(std::uint64_t pairs) { return size_line("出力ﾌｧｲﾙｻｲｽﾞ : ", pairs, 1); }

inline const std::string says_srec = console(" モトローラＳフォーマットファイルのようです．\n");
inline const std::string says_ihex = console(" インテルＨexフォーマットファイルのようです．\n");
inline const std::string says_unknown = console(" なんのフォーマットかわかりません．\n");

}  // namespace kit::testing

#endif

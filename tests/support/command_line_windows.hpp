// Windows command lines for the tests: each argument quoted so that the C
// runtime's split gives it back as it was.
#ifndef KIT_TEST_COMMAND_LINE_WINDOWS_HPP
#define KIT_TEST_COMMAND_LINE_WINDOWS_HPP

#include <string>
#include <vector>

namespace kit::testing {

// Quoted when it holds a blank, a tab or a quote, or is empty; a run of
// backslashes is doubled where a quote follows it.  A Shift-JIS character
// is copied whole, as the runtime reads it: its second byte may be 0x5C.
inline std::string quoted_argument(const std::string &arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos)
        return arg;
    std::string q = "\"";
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(arg[i]);
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        q.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        q += arg[i];
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < arg.size())
            q += arg[++i];
    }
    q.append(2 * backslashes, '\\');
    q += '"';
    return q;
}

inline std::string command_line(const std::vector<std::string> &args)
{
    std::string line;
    for (const std::string &a : args) {
        if (!line.empty())
            line += ' ';
        line += quoted_argument(a);
    }
    return line;
}

}  // namespace kit::testing

#endif

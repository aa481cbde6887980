// Windows command lines for the tests: each argument quoted so that the C
// runtime's split gives it back as it was.
#ifndef KIT_TEST_COMMAND_LINE_WINDOWS_HPP
#define KIT_TEST_COMMAND_LINE_WINDOWS_HPP

#include <string>
#include <type_traits>
#include <vector>

namespace kit::testing {

// Quoted when it holds a blank, a tab or a quote, or is empty; a run of
// backslashes is doubled where a quote follows it.  In bytes a Shift-JIS
// character is copied whole, as the runtime reads it: its second byte may
// be 0x5C.  Wide text has no such bytes.
template <class Text>
Text quoted_argument(const Text &arg)
{
    using unit = typename Text::value_type;
    const unit specials[] = {' ', '\t', '\n', '\v', '"', 0};
    if (!arg.empty() && arg.find_first_of(specials) == Text::npos)
        return arg;
    Text q(1, unit('"'));
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        const auto c = static_cast<std::make_unsigned_t<unit>>(arg[i]);
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        q.append(c == '"' ? 2 * backslashes + 1 : backslashes, unit('\\'));
        backslashes = 0;
        q += arg[i];
        if constexpr (sizeof(unit) == 1)
            if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < arg.size())
                q += arg[++i];
    }
    q.append(2 * backslashes, unit('\\'));
    q += unit('"');
    return q;
}

template <class Text>
Text joined_command_line(const std::vector<Text> &args)
{
    Text line;
    for (const Text &a : args) {
        if (!line.empty())
            line += typename Text::value_type(' ');
        line += quoted_argument(a);
    }
    return line;
}

inline std::string command_line(const std::vector<std::string> &args)
{
    return joined_command_line(args);
}

inline std::wstring command_line(const std::vector<std::wstring> &args)
{
    return joined_command_line(args);
}

}  // namespace kit::testing

#endif

#include "text/console_charset.hpp"

#include <initializer_list>
#include <string_view>

#include "text/ascii.hpp"

namespace kit {
namespace {

// name is one of the spellings, given in lower case, whatever the case of
// its own letters.
bool is_one_of(std::string_view name, std::initializer_list<std::string_view> spellings)
{
    for (std::string_view s : spellings) {
        bool same = s.size() == name.size();
        // The size test comes first, so name[i] stays in range.
        for (std::size_t i = 0; same && i < s.size(); ++i)
            same = lower_ascii(name[i]) == s[i];
        if (same)
            return true;
    }
    return false;
}

}  // namespace

charset_setting charset_setting_of(const char *value)
{
    // An unset variable becomes an empty name, which matches no spelling and ends as by_terminal.
    std::string_view v = value ? value : "";
    if (is_one_of(v, {"sjis", "shift_jis", "shift-jis", "cp932"}))
        return charset_setting::sjis;
    if (names_utf8(v))
        return charset_setting::utf8;
    return charset_setting::by_terminal;
}

bool names_utf8(std::string_view name)
{
    return is_one_of(name, {"utf-8", "utf8"});
}

}  // namespace kit

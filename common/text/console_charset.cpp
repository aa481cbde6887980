/*
 * Decides for each console stream whether the kit's texts go out in UTF-8. The environment value
 * is turned into a setting first; that setting either fixes the answer for both streams or leaves
 * it to a test of each stream's descriptor. The streams must therefore have their descriptors
 * before choose_console_charsets() runs.
 */
#include "console_charset.hpp"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "streams.hpp"

namespace kit {
namespace {

constexpr char lower_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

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

bool shows_utf8(charset_setting setting, const stream &s)
{
    switch (setting) {
    case charset_setting::sjis:
        return false;
    case charset_setting::utf8:
        return true;
    default:
        return terminal_wants_conversion(s.fd());
    }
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

void choose_console_charsets()
{
    charset_setting setting = charset_setting_of(std::getenv("ROMKIT_CHARSET"));
    // Asked per stream, since one may be redirected while the other is a terminal.
    std_out.set_kit_text_utf8(shows_utf8(setting, std_out));
    std_err.set_kit_text_utf8(shows_utf8(setting, std_err));
}

}  // namespace kit

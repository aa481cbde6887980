/*
 * Reads ROMKIT_CHARSET once and applies the resulting setting to std_out and std_err separately,
 * so that by_terminal can give a redirected stream and a terminal different answers.
 */
#include "console_charset.hpp"

#include <cstdlib>
#include <string_view>

#include "streams.hpp"

namespace kit {
namespace {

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
    // A string_view must not be built from a null pointer, which getenv returns for an unset
    // variable.
    std::string_view v = value ? value : "";
    if (v == "SJIS")
        return charset_setting::sjis;
    if (v == "UTF-8")
        return charset_setting::utf8;
    return charset_setting::by_terminal;
}

void choose_console_charsets()
{
    charset_setting setting = charset_setting_of(std::getenv("ROMKIT_CHARSET"));
    std_out.set_kit_text_utf8(shows_utf8(setting, std_out));
    std_err.set_kit_text_utf8(shows_utf8(setting, std_err));
}

}  // namespace kit

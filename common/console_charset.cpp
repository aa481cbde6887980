#include "console_charset.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "streams.hpp"

namespace kit {
namespace {

// The locale is asked at most once, and only when a stream is a terminal.
class locale_answer {
public:
    bool utf8()
    {
        if (!known_) {
            utf8_ = locale_is_utf8();
            known_ = true;
        }
        return utf8_;
    }

private:
    bool known_ = false;
    bool utf8_ = false;
};

bool shows_utf8(charset_setting setting, const stream &s, locale_answer &locale)
{
    switch (setting) {
    case charset_setting::sjis:
        return false;
    case charset_setting::utf8:
        return true;
    default:
        return isatty(s.fd()) == 1 && locale.utf8();
    }
}

}  // namespace

charset_setting charset_setting_of(const char *value)
{
    std::string_view v = value ? value : "";
    if (v == "SJIS")
        return charset_setting::sjis;
    if (v == "UTF-8")
        return charset_setting::utf8;
    return charset_setting::by_terminal;
}

bool locale_is_utf8()
{
    const char *current = std::setlocale(LC_CTYPE, nullptr);
    std::string before = current ? current : "C";
    bool utf8 = std::setlocale(LC_CTYPE, "") != nullptr && std::string_view(nl_langinfo(CODESET)) == "UTF-8";
    std::setlocale(LC_CTYPE, before.c_str());
    return utf8;
}

void choose_console_charsets()
{
    charset_setting setting = charset_setting_of(std::getenv("ROMKIT_CHARSET"));
    locale_answer locale;
    std_out.set_kit_text_utf8(shows_utf8(setting, std_out, locale));
    std_err.set_kit_text_utf8(shows_utf8(setting, std_err, locale));
}

}  // namespace kit

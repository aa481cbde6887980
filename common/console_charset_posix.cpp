// A POSIX terminal reads the kit's texts in the locale's character set.
#include "console_charset.hpp"

#include <langinfo.h>

#include <clocale>
#include <string>
#include <string_view>

namespace kit {

bool locale_is_utf8()
{
    const char *current = std::setlocale(LC_CTYPE, nullptr);
    std::string before = current ? current : "C";
    bool utf8 = std::setlocale(LC_CTYPE, "") != nullptr && std::string_view(nl_langinfo(CODESET)) == "UTF-8";
    std::setlocale(LC_CTYPE, before.c_str());
    return utf8;
}

bool terminal_wants_conversion(host::descriptor d)
{
    // The locale is asked only for a terminal.
    return host::is_terminal(d) && locale_is_utf8();
}

}  // namespace kit

// A POSIX terminal reads the kit's texts in the locale's character set.
#include "host/host_console.hpp"

#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kit {
namespace {

// The name setlocale(LC_CTYPE, "") takes: the first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty.
std::string_view users_locale_name()
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return {};
}

// language[_territory][.codeset][@modifier]: the codeset, or nothing.
std::string_view codeset_of(std::string_view locale)
{
    std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos)
        return {};
    std::string_view codeset = locale.substr(dot + 1);
    return codeset.substr(0, codeset.find('@'));
}

bool spells_utf8(std::string_view codeset)
{
    const std::string name(codeset);
    return strcasecmp(name.c_str(), "utf-8") == 0 || strcasecmp(name.c_str(), "utf8") == 0;
}

}  // namespace

bool locale_is_utf8()
{
    const char *current = std::setlocale(LC_CTYPE, nullptr);
    std::string before = current ? current : "C";
    bool utf8 = std::setlocale(LC_CTYPE, "") != nullptr ? std::string_view(nl_langinfo(CODESET)) == "UTF-8"
                                                        : spells_utf8(codeset_of(users_locale_name()));
    std::setlocale(LC_CTYPE, before.c_str());
    return utf8;
}

bool terminal_wants_conversion(host::descriptor d)
{
    // The locale is asked only for a terminal.
    return host::is_terminal(d) && locale_is_utf8();
}

}  // namespace kit

// The character set in which each console stream shows the kit's texts.
//
// Shift-JIS byte for byte, unless the stream is a terminal that reads them
// better converted: on POSIX a terminal whose locale's character set is
// UTF-8 (LC_ALL, LC_CTYPE and LANG as usual), on Windows a console whose
// output code page is not 932 (it is then written in UTF-16).
// ROMKIT_CHARSET decides instead when it names Shift-JIS (SJIS, SHIFT_JIS,
// SHIFT-JIS or CP932: Shift-JIS on a terminal too) or UTF-8 (UTF-8 or
// UTF8: converted on every console stream, redirected or not, as for a
// pager), in any case of its letters; any other value is ignored.  Files
// are never converted: only std_out and std_err are set.
#ifndef KIT_CONSOLE_CHARSET_HPP
#define KIT_CONSOLE_CHARSET_HPP

#include <string_view>

#include "host_io.hpp"

namespace kit {

enum class charset_setting { by_terminal, sjis, utf8 };

// What a value of ROMKIT_CHARSET asks for; nullptr when it is not set.
charset_setting charset_setting_of(const char *value);

// True when name is UTF-8 or UTF8, in any case of its letters: how
// ROMKIT_CHARSET and a locale's name spell that character set.
bool names_utf8(std::string_view name);

// True when d is a terminal that shows the kit's texts right only
// converted, as above.  One file per host: console_charset_posix.cpp and
// console_charset_windows.cpp.
bool terminal_wants_conversion(host::descriptor d);

// POSIX: true when the user's locale (setlocale(LC_CTYPE, "")) has UTF-8 as
// its character set.  Where that locale is not installed, its name tells:
// a codeset part (after the ".", up to any "@") that names_utf8() takes
// counts as UTF-8, so that LANG=en_US.UTF-8 on a machine without that
// locale still gets readable texts.  The process keeps the locale it had.
// (A Windows console tells its code page instead.)
bool locale_is_utf8();

// Sets std_out and std_err, each for itself; init_console() calls it.
void choose_console_charsets();

}  // namespace kit

#endif

// The character set in which each console stream shows the kit's texts.
//
// Shift-JIS byte for byte, unless the stream is a terminal and the
// locale's character set is UTF-8 (LC_ALL, LC_CTYPE and LANG as usual).
// ROMKIT_CHARSET decides instead when it is exactly SJIS (Shift-JIS on a
// terminal too) or UTF-8 (UTF-8 on every console stream, redirected or
// not, as for a pager); any other value is ignored.  Files are never
// converted: only std_out and std_err are set.
#ifndef KIT_CONSOLE_CHARSET_HPP
#define KIT_CONSOLE_CHARSET_HPP

namespace kit {

enum class charset_setting { by_terminal, sjis, utf8 };

// What a value of ROMKIT_CHARSET asks for; nullptr when it is not set.
charset_setting charset_setting_of(const char *value);

// True when the user's locale (setlocale(LC_CTYPE, "")) has UTF-8 as its
// character set; false also when that locale is not installed.  The
// process keeps the locale it had.
bool locale_is_utf8();

// Sets std_out and std_err, each for itself; init_console() calls it.
void choose_console_charsets();

}  // namespace kit

#endif

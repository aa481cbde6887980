// The character set in which each console stream shows the kit's texts.
//
// Shift-JIS byte for byte, unless the stream is a terminal that reads them
// better converted (host_console.hpp).  ROMKIT_CHARSET decides instead when it names Shift-JIS (SJIS, SHIFT_JIS,
// SHIFT-JIS or CP932: Shift-JIS on a terminal too) or UTF-8 (UTF-8 or
// UTF8: converted on every console stream, redirected or not, as for a
// pager), in any case of its letters; any other value is ignored.  Files
// are never converted: only the consoles are set (run/process.cpp).
#ifndef KIT_CONSOLE_CHARSET_HPP
#define KIT_CONSOLE_CHARSET_HPP

#include <string_view>

namespace kit {

enum class charset_setting { by_terminal, sjis, utf8 };

// What a value of ROMKIT_CHARSET asks for; value is nullptr when it is
// not set.
charset_setting charset_setting_of(const char *value);

// True when name is UTF-8 or UTF8, in any case of its letters: how
// ROMKIT_CHARSET spells that character set.
bool names_utf8(std::string_view name);

}  // namespace kit

#endif

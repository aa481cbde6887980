// Which terminals show the kit's Shift-JIS texts right only converted.
//
// On POSIX a terminal whose locale's character set is UTF-8 (LC_ALL,
// LC_CTYPE and LANG as usual); on Windows a console whose output code page
// is not 932 (it is then written in UTF-16).
//
// One header, one implementation file per host: host_console_posix.cpp and
// host_console_windows.cpp.
#ifndef KIT_HOST_CONSOLE_HPP
#define KIT_HOST_CONSOLE_HPP

#include "host/host_io.hpp"

namespace kit {

// True when d is a terminal that shows the kit's texts right only
// converted, as above.
bool terminal_wants_conversion(host::descriptor d);

// POSIX: true when the user's locale (setlocale(LC_CTYPE, "")) has UTF-8 as
// its character set.  Where that locale is not installed, its name tells:
// a codeset part (after the ".", up to any "@") of UTF-8 or utf8, in any
// case, counts as UTF-8, so that LANG=en_US.UTF-8 on a machine without
// that locale still gets readable texts.  The process keeps the locale it
// had.  (A Windows console tells its code page instead.)
bool locale_is_utf8();

}  // namespace kit

#endif

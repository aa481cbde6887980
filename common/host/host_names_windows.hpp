// The names of Windows files as the kit hands them to the host: the typed
// bytes read in the ANSI code page, as the ...A calls read them, and past
// MAX_PATH the full path behind the \\?\ prefix, so that a name of any
// length is used whole.  Only the Windows host files include this.
#ifndef KIT_HOST_NAMES_WINDOWS_HPP
#define KIT_HOST_NAMES_WINDOWS_HPP

#include <string>
#include <string_view>

namespace kit {

std::wstring wide_name(std::string_view typed);

// Wide text in the ANSI code page, each character as itself: one that the
// code page cannot hold becomes the code page's default character ("?"),
// never a look-alike that names another file (E for É), and whole is then
// false.
std::string ansi_text(std::wstring_view wide, bool &whole);

}  // namespace kit

#endif

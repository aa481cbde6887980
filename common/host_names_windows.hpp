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

// A name the host gave back (a directory entry), in the ANSI code page.
std::string ansi_name(const wchar_t *wide);

}  // namespace kit

#endif

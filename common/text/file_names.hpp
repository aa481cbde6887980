// The names the kit derives from the user's: an output beside its input.
// Where a name's separators, drive and last component are is the host's
// (host_paths.hpp).
#ifndef KIT_FILE_NAMES_HPP
#define KIT_FILE_NAMES_HPP

#include <string>
#include <string_view>

#include "host/host_paths.hpp"

namespace kit {

// The input's name with everything from the last "." of its last
// component on replaced by ext, or with ext appended when that component
// has no ".".  The directory part stays as typed, so the output lands
// beside its input even under "V1.2/" or "./"; and only the extension
// goes, so fw-1.2.s19 and fw-1.3.s19 keep images of their own.
std::string derived_name(std::string_view typed, std::string_view ext);

// A derived name whose last component begins with "." (an empty base, as
// ".MOT" gives ".BIN") is refused: it would name a hidden file, not
// the image beside the input that the user asked for.
bool derived_name_usable(std::string_view derived);

}  // namespace kit

#endif

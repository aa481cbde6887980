// File names as the user types them: separators, derived output names.
#ifndef KIT_FILE_NAMES_HPP
#define KIT_FILE_NAMES_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// Position of the last "/" or "\" that is a separator, or npos.  A 0x5C
// that is the second byte of a double-byte character is none; "/" always
// is one.
std::size_t last_separator(std::string_view name);

// True when a separator stands anywhere after the first byte.
bool has_separator_after_first(std::string_view name);

// An option argument: its first byte is one of prefixes, but a "/" name that
// holds another separator ("/dev/full", "//rom.mot") is a file on this host.
bool is_option_argument(std::string_view arg, std::string_view prefixes);

// The typed name with every separating "\" turned into "/", for a POSIX
// host.  (Windows takes the names as typed: its own reading of the ANSI
// code page keeps a double-byte character's 0x5C.)
std::string host_path(std::string_view typed);

// Where the last component of a name begins: after its last separator,
// else after its drive_prefix_length().
std::size_t last_component_start(std::string_view name);

// How many bytes at the start of a name are a drive on this host: 2 for a
// drive letter and ":" on Windows, where A:ROM.MOT is ROM.MOT in drive A's
// current directory; 0 on POSIX, where "A:" is part of a name.  (With the
// host's files: host_files_posix.cpp, host_files_windows.cpp.)
std::size_t drive_prefix_length(std::string_view name);

// A name with no separator that holds a ":" (A:ROM.BIN, A:, AB:X, :X):
// its part up to the last ":" can only be a DOS drive or device.  With a
// separator (A:/SUB, x:y\f) the ":" belongs to a directory's name on
// POSIX; Windows reads a drive there with its own calls.
bool names_drive(std::string_view name);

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

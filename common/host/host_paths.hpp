// How the host's names are spelled: where a name's separators, drive and
// last component are, and the name as the host's calls take it.
//
// In every name "\" separates like "/", except a byte 0x5C that is the
// second byte of a Shift-JIS double-byte character; "/" always separates.
// The drive is the host's: a letter and ":" on Windows, none on POSIX.
#ifndef KIT_HOST_PATHS_HPP
#define KIT_HOST_PATHS_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// Position of the last "/" or "\" that is a separator, or npos.
std::size_t last_separator(std::string_view name);

// True when a separator stands anywhere after the first byte.
bool has_separator_after_first(std::string_view name);

// How many bytes at the start of a name are a drive on this host: 2 for a
// drive letter and ":" on Windows, where A:ROM.MOT is ROM.MOT in drive A's
// current directory; 0 on POSIX, where "A:" is part of a name.  (With the
// host's files: host_files_posix.cpp, host_files_windows.cpp.)
std::size_t drive_prefix_length(std::string_view name);

// Where the last component of a name begins: after its last separator,
// else after its drive_prefix_length().
std::size_t last_component_start(std::string_view name);

// A name with no separator that holds a ":" (A:ROM.BIN, A:, AB:X, :X):
// its part up to the last ":" can only be a DOS drive or device.  With a
// separator (A:/SUB, x:y\f) the ":" belongs to a directory's name on
// POSIX; Windows reads a drive there with its own calls.
bool names_drive(std::string_view name);

// The typed name with every separating "\" turned into "/", as POSIX's
// calls take it.  (Windows takes the names as typed: its own reading of
// the ANSI code page keeps a double-byte character's 0x5C.)
std::string host_path(std::string_view typed);

}  // namespace kit

#endif

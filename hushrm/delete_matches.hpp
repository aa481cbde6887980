// Finding and deleting what one pattern matches, in place of the DOS find
// and delete services.
#ifndef HUSHRM_DELETE_MATCHES_HPP
#define HUSHRM_DELETE_MATCHES_HPP

#include <cstddef>
#include <string_view>

namespace hushrm {

// Where the directory prefix ends: right after the last "\" or "/" (a 0x5C
// that is the second byte of a double-byte character is none), else right
// after the last ":", else 0.
std::size_t directory_prefix_length(std::string_view pattern);

// A drive letter and ":" at the start, or a prefix that is a drive
// designator.  This host has no drives, so such a pattern finds nothing.
bool names_drive(std::string_view pattern);

// Deletes every ordinary file in the directory that the pattern names whose
// name its last component matches: regular files not named with a leading
// "." and not read-only (owner write bit clear, whoever runs the tool).
// Every failure is silent.
void delete_matches(std::string_view pattern);

}  // namespace hushrm

#endif

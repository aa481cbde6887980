// Finding and deleting what one pattern matches, in place of the DOS find
// and delete services.
#ifndef HUSHRM_DELETE_MATCHES_HPP
#define HUSHRM_DELETE_MATCHES_HPP

#include <cstddef>
#include <string_view>
#include <vector>

#include "host/host_directory.hpp"
#include "run/long_options.hpp"
#include "run/opening.hpp"

namespace hushrm {

// Where the directory prefix ends: right after the last "\" or "/" (a 0x5C
// that is the second byte of a double-byte character is none), else right
// after the last ":", else 0.
std::size_t directory_prefix_length(std::string_view pattern);

// The ordinary files in the directory that the pattern's prefix names whose
// name its last component matches, each with the file it was when listed.
// kit::directory_listing says what is ordinary, hidden and read-only on the
// host, and whether a drive exists.
class listed_files {
private:
    explicit listed_files(kit::directory_listing dir) : dir_(std::move(dir)) {}

    friend listed_files list_matches(std::string_view pattern);
    friend void delete_listed(const listed_files &listed);
    friend void print_listed(const listed_files &listed, std::string_view pattern);

    kit::directory_listing dir_;
    std::vector<kit::directory_listing::entry> files_;
};

listed_files list_matches(std::string_view pattern);

// Deletes each listed name that still holds the file it was listed as,
// still ordinary and writable: a file that someone put in its place after
// the listing is left alone (on POSIX but for the instant between that look
// and the unlink itself).  Every failure is silent.
void delete_listed(const listed_files &listed);

// list_matches(), then delete_listed().
void delete_matches(std::string_view pattern);

// Each listed name on standard output, in the order delete_listed() takes
// them, one a line: the pattern's directory part as it was given, then the
// name as listed.
void print_listed(const listed_files &listed, std::string_view pattern);

// What a run is asked to do, read from its arguments.
struct config {
    // The patterns, in command-line order; an argument that names no file
    // (a character the ANSI code page lacks, on Windows) is not one.
    std::vector<std::string_view> patterns;
    // --dry-run: the names each pattern would delete on standard output,
    // nothing deleted.
    bool dry_run = false;
};

// The patterns and the long options of a run; a long option it does not
// take ends the run, and --dry-run without a pattern shows the help.
config read_config_or_exit(int argc, char **argv, const kit::split_arguments &args, const kit::run_opening &opening);

// Deletes what each pattern matches, in order, and ends the process with
// status 0: a delete that fails is silent.  A dry run writes the names
// instead; a full disk under them is a failed write.
[[noreturn]] void delete_all(const config &c);

}  // namespace hushrm

#endif

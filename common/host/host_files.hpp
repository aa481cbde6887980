// Opening the converters' data files by the host's rules.
//
// Reading fails for a missing or unreadable file and for a directory.
// Writing fails for a directory, a file that cannot be created and a
// read-only file of any kind, and for a regular file that is one of the
// run's inputs: no tool may empty its own input.  Devices open as devices.
// Read-only is the owner write bit on POSIX (tested before the open, so
// that it holds for root too and a FIFO is not waited on) and the read-only
// attribute on Windows.  Files are opened in binary on every host: the
// stream layer keeps the text mode itself.  Names are taken as typed
// (host_paths.hpp says how the host reads them).
//
// One header, one implementation file per host: host_files_posix.cpp and
// host_files_windows.cpp.
#ifndef KIT_HOST_FILES_HPP
#define KIT_HOST_FILES_HPP

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/host_io.hpp"

namespace kit {

// Which file a stream is on: the device and inode on POSIX, the volume
// serial number and file index on Windows.  Only regular files take part
// in the same-file test.
struct file_id {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool regular = false;
};

// Both regular and the same file.
inline bool same_file(const file_id &a, const file_id &b)
{
    return a.regular && b.regular && a.volume == b.volume && a.index == b.index;
}

// The file an open descriptor is on (a standard stream, say).
file_id file_id_of(host::descriptor fd);

namespace host {

// The typed name opened for reading, or no_descriptor when it cannot be.
// stamp, where given, gets a regular file's stamp at the open.
descriptor open_for_reading(std::string_view typed, file_id *id = nullptr,
                            std::optional<file_stamp> *stamp = nullptr);

// The typed name opened for writing, or no_descriptor when it cannot be or
// is the same regular file as one of inputs; nothing is touched then.  A
// regular file, or a name that does not exist yet, is written under a
// hidden temporary name in the same directory and takes its own name only
// at rename_outputs(): a failed run leaves no half-written file, and keeps
// the one it would have replaced.  A symbolic link stays and its target is
// replaced; the replaced file's permission bits (its attributes on
// Windows) are kept.  A new name too long for its directory fails here.
// Devices, FIFOs and a file that a standard stream is on are written
// directly, and so is an existing file in a directory that refuses a new
// one (its permissions, a read-only mount); a directory whose disk or quota
// is full fails here.  temporary says which way it went, where given.
descriptor open_for_writing(std::string_view typed, std::span<const file_id> inputs = {}, file_id *id = nullptr,
                            bool *temporary = nullptr);

// Every output written under a temporary name takes its own name,
// replacing the file of that name in one step, in the order they were
// opened; false when one cannot take it.  The first rename is the point of
// no return: from it on the signals that stop a run wait until the process
// has exited.
bool rename_outputs();
// Removes every temporary file not yet renamed.  The process does so on
// every way out but a finished run, and on every signal from outside whose
// default action ends it (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2, a timer's, a CPU-time limit's; Ctrl-C and Ctrl-Break on
// Windows), which then ends it as it would have.
void remove_outputs();

}  // namespace host

// True when the typed name is the regular file, the pipe or the device
// (a terminal, the null device) that standard output is on (/dev/stdout,
// or the file of "> ROM.BIN").
bool names_standard_output(std::string_view typed);

// True when two typed names name one regular file: the same file where
// both exist, or the same name in the same directory where neither does
// yet (on Windows also the same but for the case of its letters or a
// trailing dot or space, which the host drops).  Devices are
// never the same file.
bool names_same_file(std::string_view a, std::string_view b);

}  // namespace kit

#endif

// Opening the converters' data files by the host's rules.
//
// Reading fails for a missing or unreadable file and for a directory.
// Writing fails for a directory, a file that cannot be created and a
// read-only file of any kind, and for a regular file that is one of the
// run's inputs: no tool may empty its own input.  Devices open as devices.
// Read-only is the owner write bit on POSIX (tested before the open, so
// that it holds for root too and a FIFO is not waited on) and the read-only
// attribute on Windows.  Files are opened in binary on every host: the
// stream layer keeps the text mode itself.
//
// The opening itself is in host_files_posix.cpp and host_files_windows.cpp;
// the rest, the same on every host, in host_files.cpp.
#ifndef KIT_HOST_FILES_HPP
#define KIT_HOST_FILES_HPP

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "sjis_text.hpp"
#include "streams.hpp"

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
bool same_file(const file_id &a, const file_id &b);

// The file an open descriptor is on (a standard stream, say).
file_id file_id_of(host::descriptor fd);

// Opens the typed name for reading; the stream ends the process on a read
// error.  False when the file cannot be opened.
bool open_input(stream &s, std::string_view typed, stream_mode mode, file_id *id = nullptr);

// Opens the typed name for writing; the stream ends the process on a write
// error.  False when the file cannot be opened or is the same regular file
// as one of inputs; nothing is touched then.  A regular file, or a name
// that does not exist yet, is written under a hidden temporary name in the
// same directory and takes its own name only at commit_outputs(): a failed
// run leaves no half-written file, and keeps the one it would have
// replaced.  A symbolic link stays and its target is replaced; the replaced
// file's permission bits (its attributes on Windows) are kept.  A new name
// too long for its directory fails here.  Devices, FIFOs and a file that a
// standard stream is on are written directly, and so is an existing file
// in a directory that takes no new one.
bool open_output(stream &s, std::string_view typed, stream_mode mode,
                 std::initializer_list<file_id> inputs = {}, file_id *id = nullptr);

// True when the typed name is the regular file, the pipe or the device
// (a terminal, the null device) that standard output is on (/dev/stdout,
// or the file of "> ROM.BIN").
bool names_standard_output(std::string_view typed);

// Every output opened takes its own name, once every stream on it is
// closed: a run's last step before its summary.  A name that cannot be
// taken ends the run with "write error", status 1.
void commit_outputs();

// True when two typed names name one regular file: the same file where
// both exist, or the same name in the same directory where neither does
// yet (the same but for the case of its letters, on Windows).  Devices are
// never the same file.
bool names_same_file(std::string_view a, std::string_view b);

// Ends the run with the name, then tail, and status 1.  The tail of
// imgcast, lanefork and laneknit, " がｵｰﾌﾟﾝできない\n", is the default;
// recflat has a text of its own.
[[noreturn]] void exit_cannot_open(std::string_view typed, std::string_view tail = text::cannot_open_tail);

// open_input(), or the run ends with exit_cannot_open().
void open_input_or_exit(stream &s, std::string_view typed, stream_mode mode, file_id *id,
                        std::string_view tail = text::cannot_open_tail);

// The name an output goes by: the one given, else the input's derived name,
// which ends the run with exit_cannot_open() when its base is empty.
std::string output_name_or_exit(const char *given, std::string_view input, std::string_view ext,
                                std::string_view tail = text::cannot_open_tail);

// open_output(), or the run ends with exit_cannot_open().
void open_output_or_exit(stream &s, std::string_view name, stream_mode mode,
                         std::initializer_list<file_id> inputs, file_id *id = nullptr,
                         std::string_view tail = text::cannot_open_tail);

}  // namespace kit

#endif

// The host's side of the stream layer: what an open file is, and the few
// calls that read, write, rewind and close one.  Everything above this line
// (text mode, buffering, the console's character set, the faults) is the
// kit's own and the same on every host.
//
// One header, one implementation file per host: host_io_posix.cpp and
// host_io_windows.cpp.
#ifndef KIT_HOST_IO_HPP
#define KIT_HOST_IO_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kit::host {

// An open file as the host names it: a file descriptor on POSIX, a HANDLE
// on Windows, held as an integer either way.
using descriptor = std::intptr_t;
inline constexpr descriptor no_descriptor = -1;

// Reads up to n bytes: how many, 0 at the end of the input (a pipe whose
// writer has gone ends there too), -1 on a read error.  Interrupted reads
// are retried.
std::ptrdiff_t read_some(descriptor d, void *dst, std::size_t n);

enum class write_outcome {
    done,         // every byte written
    reader_gone,  // a pipe whose reader has gone (EPIPE; ERROR_NO_DATA, ERROR_BROKEN_PIPE)
    failed,       // any other failure, a full disk say
};

// Writes all n bytes.  A descriptor left non-blocking is waited on until it
// takes more, and interrupted writes are retried.  utf8_text says the bytes
// are text in UTF-8: a host whose console takes Unicode through a call of
// its own (Windows) writes them to a console that way.
write_outcome write_all(descriptor d, const unsigned char *src, std::size_t n, bool utf8_text);

// Writes all n bytes at offset, leaving the file's position alone; false
// on a failure.  Regular files only.
bool write_all_at(descriptor d, std::uint64_t offset, const unsigned char *src, std::size_t n);

// Reads all n bytes at offset, leaving the file's position alone; false on
// a failure or before n bytes.  Regular files opened for writing, which the
// host opens for reading too where it may.
bool read_all_at(descriptor d, std::uint64_t offset, unsigned char *dst, std::size_t n);

// Cuts or extends a regular file to size bytes; false on a failure.
bool set_size(descriptor d, std::uint64_t size);

// Back to the first byte; false where the file cannot seek (a pipe).
bool seek_to_start(descriptor d);

// False when closing reported a failure (a delayed write, say).
bool close(descriptor d);

// A terminal or console that a user reads.
bool is_terminal(descriptor d);

// A regular file on a disk: no pipe, device, console or directory.
bool is_regular_file(descriptor d);
// A regular file's size; none for anything else.
std::optional<std::uint64_t> regular_file_size(descriptor d);

// What a regular file's status says of its bytes: a writer changes its
// size, its modification time or its change time.  The times are the
// host's, in its own units.
struct file_stamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::uint64_t links = 0;
};
// None for anything but a regular file.
std::optional<file_stamp> regular_file_stamp(descriptor d);

// The file's bytes may differ between the two stamps.  A change time that
// moved with the number of links is the file losing a name (another file
// renamed over it), which leaves its bytes as they were; a writer that
// kept the modification time (or set it back) still moves the change time.
inline bool bytes_may_differ(const file_stamp &before, const file_stamp &after)
{
    return before.size != after.size || before.modified != after.modified ||
           (before.changed != after.changed && before.links == after.links);
}

// Two descriptors that write into one file or pipe, as "2>&1" leaves
// standard output and standard error: the same device and inode on POSIX;
// on Windows the same handle, the same object behind two handles, or the
// same disk file.
bool same_file_or_pipe(descriptor a, descriptor b);

// Made once, before the first stream is set up.  A standard stream the
// process was started without is given the null device, so that no data
// file can take its place and its texts go nowhere; a reader that goes away
// is reported by write_all(), never a signal that ends the process.
void prepare_process();

// True when the process was started without that standard stream (0, 1 or
// 2), which prepare_process() then gave the null device.
bool started_without(int which);
// Each host's prepare_process() says so (host_io.cpp keeps it).
void note_started_without(int which);

// The descriptors of standard input, output and error (0, 1, 2), after
// prepare_process().
descriptor standard_descriptor(int which);
bool is_standard(descriptor d);

// Ends the process with status at once; the streams are written out first
// by the caller.
[[noreturn]] void end_process(int status);

// Milliseconds from a clock that never goes back.
std::int64_t monotonic_ms();

// The user's bytes (a file name, a line read) for a console that shows
// UTF-8: converted from the front of text into out while each character
// fits in room, dropped from text, the number of bytes stored returned.  On
// POSIX names are bytes and are passed as they are; on Windows they are
// text in the ANSI code page.  A room of at least 8 always makes progress.
std::size_t user_text_to_utf8(std::string_view &text, char *out, std::size_t room);

// The host's own line end, for lists that other programs read (a pipe into
// xargs): LF on POSIX, CR LF on Windows.
extern const std::string_view own_line_end;

}  // namespace kit::host

#endif

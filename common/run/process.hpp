// The process a run is: its consoles set up, every output written out at
// its end, and the one way out with a message and a status.
#ifndef KIT_PROCESS_HPP
#define KIT_PROCESS_HPP

#include <initializer_list>
#include <string_view>

#include "io/buffered_writer.hpp"
#include "io/console.hpp"

namespace kit {

// Sets up std_out and std_err, each in the character set that
// console_charset.hpp chooses for it; every tool calls it first, before it
// opens any file.  A standard stream the process was started without is
// given the null device, and a reader that goes away ends no process
// (SIGPIPE is ignored): a console whose reader has gone is dropped from
// then on, a data stream that loses its reader fails as a write does.  A
// data file's fault ends the run from then on (data_faults.hpp).
void init_console();

// An output that the end of the process writes out, error exits included:
// every data file of a run, registered as it is opened.
void write_out_at_exit(buffered_writer &out);

// Writes out every output and both consoles and ends the process with
// status.  Faults found while doing so are let go: the process is already
// ending, with a status of its own.
[[noreturn]] void exit_process(int status);
// Writes out every output, then the message (its parts in order, as one
// call) to standard error, then ends as exit_process() does.
[[noreturn]] void exit_with(std::initializer_list<print_part> message, int status);
[[noreturn]] inline void exit_with(std::string_view message, int status)
{
    exit_with({print_part(message)}, status);
}

}  // namespace kit

#endif

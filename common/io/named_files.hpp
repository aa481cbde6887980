// The data files of a run as streams: an input or an output opened by its
// typed name (host_files.hpp says by which rules).
#ifndef KIT_NAMED_FILES_HPP
#define KIT_NAMED_FILES_HPP

#include <initializer_list>
#include <span>
#include <string_view>

#include "host/host_files.hpp"
#include "io/input.hpp"
#include "io/output.hpp"

namespace kit {

// False when the file cannot be opened for reading.  A regular file that
// has changed by its close (a writer meanwhile) is a read fault there.
bool open_input(input &in, std::string_view typed, stream_mode mode, file_id *id = nullptr);

// False when the name can take no file (empty, or ending in a separator),
// or when the file cannot be opened for writing or is the same regular
// file as one of inputs; nothing is made then.
bool open_output(output &out, std::string_view typed, stream_mode mode, std::span<const file_id> inputs,
                 file_id *id = nullptr);
inline bool open_output(output &out, std::string_view typed, stream_mode mode,
                        std::initializer_list<file_id> inputs = {}, file_id *id = nullptr)
{
    return open_output(out, typed, mode, std::span(inputs.begin(), inputs.size()), id);
}

}  // namespace kit

#endif

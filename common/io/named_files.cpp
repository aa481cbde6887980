#include "io/named_files.hpp"

#include "host/host_paths.hpp"

namespace kit {
namespace {

// A name whose last component is empty ("", "sub/") can take no file: it
// is refused at its open, not found out at the rename after a whole run.
bool can_name_a_file(std::string_view name)
{
    return last_component_start(name) < name.size();
}

}  // namespace

bool open_input(input &in, std::string_view typed, stream_mode mode, file_id *id)
{
    std::optional<host::file_stamp> stamp;
    const host::descriptor fd = host::open_for_reading(typed, id, &stamp);
    if (fd == host::no_descriptor)
        return false;
    in.attach_opened(fd, mode, stamp);
    return true;
}

bool open_output(output &out, std::string_view typed, stream_mode mode, std::span<const file_id> inputs,
                 file_id *id)
{
    if (!can_name_a_file(typed))
        return false;
    bool temporary = false;
    const host::descriptor fd = host::open_for_writing(typed, inputs, id, &temporary);
    if (fd == host::no_descriptor)
        return false;
    out.attach(fd, mode, temporary);
    return true;
}

}  // namespace kit

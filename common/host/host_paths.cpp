#include "host/host_paths.hpp"

#include "host/sjis_lead.hpp"

namespace kit {
namespace {

// Calls f(i) for each byte index that is a path separator.
template <class F>
void for_each_separator(std::string_view name, F f)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Only 0x5C can hide as a trail byte.  "/" always separates: the
        // UTF-8 name 試験/ROM.BIN ends its directory in a lead-range byte.
        if (is_sjis_lead(c) && i + 1 < name.size() && name[i + 1] != '/') {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\')
            f(i);
    }
}

}  // namespace

std::size_t last_separator(std::string_view name)
{
    std::size_t last = std::string_view::npos;
    for_each_separator(name, [&](std::size_t i) { last = i; });
    return last;
}

bool has_separator_after_first(std::string_view name)
{
    bool found = false;
    for_each_separator(name, [&](std::size_t i) { found = found || i > 0; });
    return found;
}

std::size_t last_component_start(std::string_view name)
{
    std::size_t sep = last_separator(name);
    return sep == std::string_view::npos ? drive_prefix_length(name) : sep + 1;
}

bool names_drive(std::string_view name)
{
    // A longer text than a letter before the ":" was never a valid drive
    // either, but it can name nothing else.
    return last_separator(name) == std::string_view::npos && name.find(':') != std::string_view::npos;
}

std::string host_path(std::string_view typed)
{
    std::string path(typed);
    for_each_separator(typed, [&](std::size_t i) { path[i] = '/'; });
    return path;
}

}  // namespace kit

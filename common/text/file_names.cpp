/*
 * Builds an output name from a typed one and tells whether the result may be used.
 */
#include "text/file_names.hpp"

namespace kit {

std::string derived_name(std::string_view typed, std::string_view ext)
{
    std::size_t base = last_component_start(typed);
    // Searching the last component alone keeps directory dots out: "V1.2/fw" finds none and gets
    // ext appended.
    std::size_t dot = typed.substr(base).rfind('.');
    std::string name(typed.substr(0, dot == std::string_view::npos ? typed.size() : base + dot));
    name += ext;
    return name;
}

bool derived_name_usable(std::string_view derived)
{
    std::string_view last = derived.substr(last_component_start(derived));
    return last.empty() || last[0] != '.';
}

}  // namespace kit

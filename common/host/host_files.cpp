#include "host_files.hpp"

#include <string>

#include "file_names.hpp"
#include "sjis_text.hpp"

namespace kit {

bool same_file(const file_id &a, const file_id &b)
{
    // A default file_id is not regular, so two failed status calls never match.
    return a.regular && b.regular && a.volume == b.volume && a.index == b.index;
}

void commit_outputs()
{
    // Stops at the first failed rename; outputs renamed before it keep their new names.
    if (!host::rename_outputs())
        exit_with(text::write_error, 1);
}

void exit_cannot_open(std::string_view typed, std::string_view tail)
{
    exit_with({verbatim(typed), tail}, 1);
}

void open_input_or_exit(stream &s, std::string_view typed, stream_mode mode, file_id *id, std::string_view tail)
{
    if (!open_input(s, typed, mode, id))
        exit_cannot_open(typed, tail);
}

std::string output_name_or_exit(const char *given, std::string_view input, std::string_view ext,
                                std::string_view tail)
{
    // Returned unchecked, even when empty; only a derived name is tested.
    if (given)
        return given;
    std::string name = derived_name(input, ext);
    if (!derived_name_usable(name))
        exit_cannot_open(name, tail);
    return name;
}

namespace {

// A name whose last component is empty ("", "sub/") can take no file: it
// is refused at its open, not found out at the rename after a whole run.
bool can_name_a_file(std::string_view name)
{
    return last_component_start(name) < name.size();
}

}  // namespace

void open_output_or_exit(stream &s, std::string_view name, stream_mode mode,
                         std::initializer_list<file_id> inputs, file_id *id, std::string_view tail)
{
    if (!can_name_a_file(name) || !open_output(s, name, mode, inputs, id))
        exit_cannot_open(name, tail);
}

}  // namespace kit

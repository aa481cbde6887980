#include "run/data_files.hpp"

#include "text/file_names.hpp"
#include "host/host_io.hpp"
#include "run/process.hpp"

namespace kit {

void exit_cannot_open(std::string_view typed, std::string_view tail)
{
    exit_with({verbatim(typed), tail}, 1);
}

void open_input_or_exit(input &in, std::string_view typed, stream_mode mode, file_id *id, std::string_view tail)
{
    if (!open_input(in, typed, mode, id))
        exit_cannot_open(typed, tail);
}

std::string output_name_or_exit(const char *given, std::string_view input, std::string_view ext,
                                std::string_view tail)
{
    if (given)
        return given;
    std::string name = derived_name(input, ext);
    if (!derived_name_usable(name))
        exit_cannot_open(name, tail);
    return name;
}

void open_output_or_exit(output &out, std::string_view name, stream_mode mode, std::span<const file_id> inputs,
                         file_id *id, std::string_view tail)
{
    if (!open_output(out, name, mode, inputs, id))
        exit_cannot_open(name, tail);
    write_out_at_exit(out);
}

void open_standard_output_or_exit(output &out, stream_mode mode, std::span<const file_id> inputs)
{
    const host::descriptor fd = host::standard_descriptor(1);
    if (host::started_without(1))
        exit_with(text::write_error, 1);
    for (const file_id &in : inputs)
        if (same_file(file_id_of(fd), in))
            exit_with(text::write_error, 1);
    out.attach(fd, mode);
    out.set_line_by_line(host::is_terminal(fd));
    write_out_at_exit(out);
    if (std_err.written_out_first() == &std_out)
        std_err.set_written_out_first(&out);
}

void commit_outputs()
{
    if (!host::rename_outputs())
        exit_with(text::write_error, 1);
}

}  // namespace kit

// A run's data files opened by the kit's rules, or the run ends with the
// tool's "cannot open" message; and the outputs given their names at the
// end.
#ifndef KIT_DATA_FILES_HPP
#define KIT_DATA_FILES_HPP

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "io/named_files.hpp"
#include "text/sjis_text.hpp"

namespace kit {

// Ends the run with the name, then tail, and status 1.  The common tail,
// " がｵｰﾌﾟﾝできない\n", is the default; a tool may have a text of its own.
[[noreturn]] void exit_cannot_open(std::string_view typed, std::string_view tail = text::cannot_open_tail);

// open_input(), or the run ends with exit_cannot_open().
void open_input_or_exit(input &in, std::string_view typed, stream_mode mode, file_id *id,
                        std::string_view tail = text::cannot_open_tail);

// The name an output goes by: the one given, else the input's derived name,
// which ends the run with exit_cannot_open() when its base is empty.
std::string output_name_or_exit(const char *given, std::string_view input, std::string_view ext,
                                std::string_view tail = text::cannot_open_tail);

// open_output(), or the run ends with exit_cannot_open().  The output is
// written out at the end of the process, whichever way it ends.
void open_output_or_exit(output &out, std::string_view name, stream_mode mode, std::span<const file_id> inputs,
                         file_id *id = nullptr, std::string_view tail = text::cannot_open_tail);
inline void open_output_or_exit(output &out, std::string_view name, stream_mode mode,
                                std::initializer_list<file_id> inputs, file_id *id = nullptr,
                                std::string_view tail = text::cannot_open_tail)
{
    open_output_or_exit(out, name, mode, std::span(inputs.begin(), inputs.size()), id, tail);
}

// Standard output opened as an output that carries the run's data (records
// in text mode): a failed write ends the run as on a file, its lines are
// written out one by one on a terminal, and standard error's texts come
// after what it holds where both share a file or pipe.  A standard output
// that would lose the data (the null device that stands in for one the
// process was started without) or feed it into the input it is made of
// ends the run with "write error".
void open_standard_output_or_exit(output &out, stream_mode mode, std::span<const file_id> inputs);
inline void open_standard_output_or_exit(output &out, stream_mode mode, const file_id &input_id)
{
    open_standard_output_or_exit(out, mode, std::span(&input_id, 1));
}

// Every output opened takes its own name, once every stream on it is
// closed: a run's last step before its summary.  A name that cannot be
// taken ends the run with "write error", status 1.
void commit_outputs();

}  // namespace kit

#endif

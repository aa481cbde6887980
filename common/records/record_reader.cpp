#include "records/record_reader.hpp"

namespace kit {

// The line as a message quotes it: its CR LF as LF.
void data_records::note_bad_line(const char *text, std::size_t taken)
{
    const bool cr_lf = taken >= 2 && text[taken - 2] == '\r' && text[taken - 1] == '\n';
    bad_line_ = text_line{text, cr_lf ? taken - 1 : taken, cr_lf};
}

void data_records::rewind()
{
    in_.rewind();
    ihex_ = {};
    entry_.reset();
}

}  // namespace kit

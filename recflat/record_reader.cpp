#include "recflat/record_reader.hpp"

namespace recflat {

// The line as a message quotes it: its CR LF as LF.
void data_records::end_on_bad_line(record_fault fault, const char *text, std::size_t taken)
{
    const bool cr_lf = taken >= 2 && text[taken - 2] == '\r' && text[taken - 1] == '\n';
    end_on_bad_record(fault, kit::text_line{text, cr_lf ? taken - 1 : taken, cr_lf});
}

void data_records::rewind()
{
    in_.rewind();
    ihex_ = {};
}

}  // namespace recflat

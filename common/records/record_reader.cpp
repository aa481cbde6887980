#include "records/record_reader.hpp"

#include "text/hex_digits.hpp"

namespace kit {

std::optional<record_format> detect_format(input &in)
{
    char line[line_limit + 1];
    while (in.read_line(line, sizeof line) > 0) {
        if (!is_hex_digit(line[1]) || !is_hex_digit(line[2]))
            continue;
        if (line[0] == 'S')
            return record_format::srec;
        if (line[0] == ':')
            return record_format::ihex;
        return std::nullopt;
    }
    return std::nullopt;
}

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

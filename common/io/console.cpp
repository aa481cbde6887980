#include "io/console.hpp"

#include <cstring>

#include "text/sjis_utf8.hpp"

namespace kit {

console std_out;
console std_err;

void console::attach(host::descriptor fd)
{
    attach_descriptor(fd, stream_mode::text);
    ensure_buffer();
}

void console::print(std::span<const print_part> parts)
{
    if (written_out_first_)
        written_out_first_->flush();
    draw_held_back();
    for (const print_part &part : parts) {
        if (part.stored)
            append_stored(reinterpret_cast<const unsigned char *>(part.text.data()), part.text.size());
        else if (!kit_text_utf8_)
            append(part.text.data(), part.text.size());
        else if (part.verbatim)
            write_user_text_utf8(part.text);
        else
            write_utf8(part.text);
    }
    if (flush_each_print_)
        flush();
}

void console::print_ascii(std::string_view text)
{
    ensure_buffer();
    if (room() >= text.size()) {
        std::memcpy(end_of_buffered(), text.data(), text.size());
        add_buffered(text.size());
    } else {
        append(text.data(), text.size());
    }
    if (flush_each_print_)
        flush();
}

// A piece at a time; the text mode still turns each LF into CR LF.
void console::write_utf8(std::string_view sjis)
{
    char piece[256];
    while (!sjis.empty())
        append(piece, sjis_to_utf8(sjis, piece, sizeof piece));
}

// The user's bytes as the host reads its names: as they are on POSIX, from
// the ANSI code page on Windows.
void console::write_user_text_utf8(std::string_view bytes)
{
    char piece[256];
    while (!bytes.empty())
        append(piece, host::user_text_to_utf8(bytes, piece, sizeof piece));
}

}  // namespace kit

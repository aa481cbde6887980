// Standard output and standard error as consoles: text mode, the kit's
// texts and the user's bytes, a failed write let go (a console that only
// carries texts must not end a run that completes its files; once its
// reader has gone, every later text is dropped).
#ifndef KIT_CONSOLE_HPP
#define KIT_CONSOLE_HPP

#include <concepts>
#include <initializer_list>
#include <span>
#include <string_view>

#include "io/buffered_writer.hpp"

namespace kit {

// One piece of a print() call.  A piece is the kit's own Shift-JIS text
// unless verbatim() marks it: bytes that came from the user (file names,
// record lines read) or data, which no console conversion may touch.
struct print_part {
    template <class T>
        requires std::convertible_to<const T &, std::string_view>
    constexpr print_part(const T &kit_text) : text(kit_text)
    {
    }

    std::string_view text;
    bool verbatim = false;
    bool stored = false;  // goes out as it is, in every mode and character set
};

constexpr print_part verbatim(std::string_view bytes)
{
    print_part part(bytes);
    part.verbatim = true;
    return part;
}

// The host's own line end, which the text mode would turn into CR LF on
// every host: a list that other programs read ends its lines so.
inline print_part host_line_end()
{
    print_part part(host::own_line_end);
    part.stored = true;
    return part;
}

class console : public buffered_writer {
public:
    console() : buffered_writer(on_failure::let_go) {}

    // Takes over a standard descriptor (a HANDLE on Windows), in text mode.
    void attach(host::descriptor fd);

    // One string call: the parts are written in order, then the console is
    // written out when it writes out each print.
    void print(std::span<const print_part> parts);
    void print(std::initializer_list<print_part> parts) { print(std::span(parts.begin(), parts.size())); }
    // Plain ASCII without a LF, which reads the same in every character
    // set: print() of it, but straight into the buffer and without the
    // before-print hook (for the progress counter, which that hook draws).
    void print_ascii(std::string_view text);

    // True once a write failed otherwise than by its reader going away (a
    // full disk): for texts that were asked for (--help).
    bool write_failed() const { return failed(); }

    // A terminal's console writes out after every print() call.
    void set_flush_each_print(bool on) { flush_each_print_ = on; }
    // A console on the same file or pipe as other: what other holds is
    // written out before every print() here, so that the file gets the
    // texts of both in the order they were written.
    void set_written_out_first(buffered_writer *other) { written_out_first_ = other; }
    buffered_writer *written_out_first() const { return written_out_first_; }
    // print() writes the kit's texts in UTF-8 rather than Shift-JIS, and
    // verbatim parts as the host reads its names (as they are on POSIX,
    // from the ANSI code page on Windows).  A Windows console is then
    // written in UTF-16 through the console's own call.
    void set_kit_text_utf8(bool on)
    {
        kit_text_utf8_ = on;
        set_utf8_text(on);
    }
    // Called before every print() and as the process ends; the progress
    // counter uses it to draw a value it held back before any other text.
    void set_before_print(void (*hook)()) { before_print_ = hook; }
    void draw_held_back()
    {
        if (before_print_)
            before_print_();
    }

private:
    void write_utf8(std::string_view sjis);
    void write_user_text_utf8(std::string_view bytes);

    bool flush_each_print_ = false;
    bool kit_text_utf8_ = false;
    void (*before_print_)() = nullptr;
    buffered_writer *written_out_first_ = nullptr;
};

// Standard output and standard error.  Each shows the kit's texts in the
// character set the run's set-up chooses for it.  Where both go into one
// file or pipe ("2>&1"), standard error is written out at each of its
// texts, after what standard output holds, so that the texts come in the
// order written, as on a terminal.
extern console std_out;
extern console std_err;

}  // namespace kit

#endif

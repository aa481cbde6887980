// The kit's one stream layer: buffered file and console streams with DOS
// text-mode semantics on any host.
//
// Text mode, writing: every LF goes out as CR LF.
// Text mode, reading: CR LF comes in as LF (also where the pair straddles two
// buffer fills), a lone CR is kept, and the first 0x1A ends the input for
// good.  Binary mode passes every byte unchanged.
//
// A stream attached with on_fault::end_run ends the process on a read, write,
// flush or close failure, on the spot, with "read error\n" or "write
// error\n" and status 1, after flushing every other open stream: that is
// how the converters treat their data files, so no caller checks a write.
// Other streams (the consoles) let their faults go: a read that fails ends
// the input, a failed write is dropped.
#ifndef KIT_STREAMS_HPP
#define KIT_STREAMS_HPP

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "host_io.hpp"

namespace kit {

enum class stream_mode { text, binary };

// What a stream's fault does: let_go, or end_run with "read error" or
// "write error" and status 1, on the spot, after writing out every other
// stream.
enum class on_fault { let_go, end_run };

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
};

constexpr print_part verbatim(std::string_view bytes)
{
    print_part part(bytes);
    part.verbatim = true;
    return part;
}

// A line of a text stream where it lies: see stream::next_line().
struct text_line {
    const char *data = nullptr;
    // As read_line() counts it, the LF included: a CR LF counts as one.
    std::size_t size = 0;
    // data[size - 1] is the CR of the CR LF that ends the line, standing
    // for the LF; neither is a printable part of the line.
    bool cr_for_lf = false;

    // The line up to its LF (or all of it when it has none).
    std::string_view before_lf() const
    {
        std::string_view all(data, size);
        return cr_for_lf || (!all.empty() && all.back() == '\n') ? all.substr(0, size - 1) : all;
    }
    bool has_lf() const { return cr_for_lf || (size > 0 && data[size - 1] == '\n'); }
};

class stream {
public:
    static constexpr std::size_t buffer_size = 64 * 1024;

    stream() = default;
    stream(const stream &) = delete;
    stream &operator=(const stream &) = delete;
    ~stream();

    // Takes over an open descriptor (a HANDLE on Windows).  The stream is
    // registered so that kit::exit_process() writes out what it holds.
    // faults says what a read, write, flush or close that fails does: end
    // the run (a data file) or go unsaid (a console).
    void attach(host::descriptor fd, stream_mode mode, on_fault faults = on_fault::let_go);
    host::descriptor fd() const { return fd_; }

    // From now on a fault ends the run, as for a data file: for a console
    // that carries data (IMGCAST's records on standard output).
    void exit_on_fault() { exit_on_fault_ = true; }

    // Console streams write out after every print() call.
    void set_flush_each_print(bool on) { flush_each_print_ = on; }
    bool flushes_each_print() const { return flush_each_print_; }
    // A console on the same file or pipe as other: what other holds is
    // written out before every print() here, so that the file gets the
    // texts of both in the order they were written.
    void set_written_out_first(stream *other) { written_out_first_ = other; }
    // Console streams only: print() writes the kit's texts in UTF-8 rather
    // than Shift-JIS, and verbatim parts as the host reads its names (as
    // they are on POSIX, from the ANSI code page on Windows); every other
    // call writes bytes as they are.  A Windows console is then written in
    // UTF-16 through the console's own call, all its bytes taken as UTF-8:
    // what the tools write there through other calls (IMGCAST's records)
    // is ASCII.
    void set_kit_text_utf8(bool on) { kit_text_utf8_ = on; }
    bool writes_kit_text_utf8() const { return kit_text_utf8_; }
    // Called before every print() and as the process ends; the progress
    // counter uses it to draw a value it held back before any other text.
    void set_before_print(void (*hook)()) { before_print_ = hook; }
    void draw_held_back()
    {
        if (before_print_)
            before_print_();
    }

    // ---- reading ----
    // Reads up to n bytes; fewer only at the end of input or on an error.
    std::size_t read(void *dst, std::size_t n);
    // Reads one line as fgets() does: at most cap - 1 bytes, stopping after
    // a LF, then a NUL.  Returns the number of bytes stored, 0 at the end.
    std::size_t read_line(char *dst, std::size_t cap);
    // The bytes buffered now, refilling first when none are; empty at the
    // end of input.  skip() drops what the caller used.
    std::size_t available(const unsigned char *&data);
    // The next n bytes, fewer only at the end of input, nullptr when none
    // are left; got says how many.  They stay in the buffer where it holds
    // them whole and are copied into spare (n bytes) only where they
    // straddle two fills.  Valid until the next read.
    const unsigned char *next_bytes(std::size_t n, unsigned char *spare, std::size_t &got);
    // The next line of a text stream as read_line() with cap would store it
    // (without the NUL), seen where it lies in the buffer; copied into spare
    // (cap bytes) only where it straddles two fills.  False at the end.
    // Valid until the next read.
    bool next_line(text_line &line, char *spare, std::size_t cap);
    // Text mode: the whole lines buffered now, as the file holds them (the
    // CR of each CR LF still in), up to the last LF of the fill, or every
    // byte left at the end of the input; for a caller that takes a line
    // where it lies and skip()s it.  Empty where the next line goes on in
    // the next fill: next_line() takes that one.
    std::string_view buffered_lines() const
    {
        // lines_end_ is 0 but for a text fill that is not cooked.
        if (pos_ >= lines_end_)
            return {};
        return {reinterpret_cast<const char *>(buf_.get()) + pos_, lines_end_ - pos_};
    }
    // Drops n bytes that available() or buffered_lines() showed.
    void skip(std::size_t n) { pos_ += n; }
    // Back to the first byte, as for a second pass.  A text file that fits
    // in one fill is not read again.
    void rewind();

    // ---- writing ----
    void write(const void *src, std::size_t n);
    void write(std::string_view s) { write(s.data(), s.size()); }
    void put(unsigned char c);
    // Writes count copies of one byte (the image fill) without a loop of
    // single-byte calls.
    void fill(unsigned char byte, std::uint64_t count);
    // The room left in the buffer, for a caller that stores bytes as they
    // are to go out (CR LF itself on a text stream) and commit()s them.
    // Where fewer than at_least bytes are left, what the buffer holds is
    // written out first; a caller that needs more room than it got uses
    // write(), which writes out exactly where the bytes meet the buffer's
    // end.
    unsigned char *free_room(std::size_t &room, std::size_t at_least = 0)
    {
        if (!buf_)
            ensure_buffer();
        if (buffer_size - len_ < at_least)
            write_buffer_out();
        room = buffer_size - len_;
        return buf_.get() + len_;
    }
    void commit(std::size_t n)
    {
        len_ += n;
        writing_ = true;
    }
    // A regular binary file only: writes out what is buffered, then n bytes
    // at offset, as a file laid out out of order is written; set_size()
    // then gives the file its length.  A failure is a write fault.
    void write_at(std::uint64_t offset, const void *src, std::size_t n);
    void set_size(std::uint64_t size);
    bool is_text() const { return mode_ == stream_mode::text; }
    // One string call: the parts are written in order, then the stream is
    // written out when it is a console.
    void print(std::initializer_list<print_part> parts);
    // Plain ASCII without a LF, which reads the same in every character
    // set and text mode: print() of it, but straight into the buffer and
    // without the before-print hook (for the progress counter, which that
    // hook draws).
    void print_ascii(std::string_view text);
    void flush();
    // True once a write failed otherwise than by its reader going away (a
    // full disk): for a console whose texts were asked for (--help).
    bool write_failed() const { return write_failed_; }
    // Flushes and closes.  Also for stdin/out/err.
    void close();

    // Writes out every attached stream, standard output last, but standard
    // error, as the process ends; faults found then are let go.
    static void flush_all_but_standard_error();

private:
    void ensure_buffer();
    bool refill();
    std::size_t cut_text(std::size_t raw_len);
    bool first_fill_is_whole_input();
    void cook_text();
    void find_last_line_end();
    bool write_buffer_out();
    bool write_raw(const unsigned char *src, std::size_t n);
    bool append_bytes(const void *src, std::size_t n);
    void write_utf8(std::string_view sjis);
    void write_user_text_utf8(std::string_view bytes);
    void read_fault();
    void write_fault();
    void register_stream();
    void unregister_stream();

    host::descriptor fd_ = host::no_descriptor;
    stream_mode mode_ = stream_mode::binary;
    std::unique_ptr<unsigned char[]> buf_;
    std::size_t pos_ = 0;  // next byte to read
    std::size_t len_ = 0;  // bytes in the buffer
    std::size_t lines_end_ = 0;  // past the last whole line of a text fill not cooked, else 0
    bool writing_ = false;
    bool at_end_ = false;
    bool cr_held_ = false;  // a CR at the end of a fill waits for its LF
    // Text mode keeps the file's bytes in the buffer, so that a line can be
    // seen in place; CR LF becomes LF as the bytes are taken.  available()
    // hands out the whole fill translated in place ("cooked") instead.
    bool cooked_ = false;
    // Since the first byte: a rewind reads nothing again where one fill,
    // not cooked, holds the whole input.
    unsigned fills_since_start_ = 0;
    stream *next_ = nullptr;  // in the list of attached streams
    bool exit_on_fault_ = false;
    bool flush_each_print_ = false;
    bool kit_text_utf8_ = false;
    bool dropped_ = false;  // a console whose reader has gone
    bool write_failed_ = false;
    void (*before_print_)() = nullptr;
    stream *written_out_first_ = nullptr;
};

// Standard output and standard error: text mode, written out after every
// print() on a terminal, buffered when redirected.  Each shows the kit's
// texts in the character set that console_charset.hpp chooses for it.
// Where both go into one file or pipe ("2>&1"), standard error is written
// out at each of its texts, after what standard output holds, so that the
// texts come in the order written, as on a terminal.
extern stream std_out;
extern stream std_err;

// Sets up std_out and std_err; every tool calls it first, before it opens
// any file.  A standard stream the process was started without is given the
// null device, and a reader that goes away ends no process (SIGPIPE is
// ignored): a console text stream whose reader has gone is dropped from
// then on, a data stream that loses its reader fails as a write does.
void init_console();

// Writes out every open stream and ends the process with status.  Faults
// found while doing so are ignored: the process is already ending, with a
// status of its own.
[[noreturn]] void exit_process(int status);
// Writes out every open output, then the message (its parts in order, as
// one call) to standard error, then ends as exit_process() does.
[[noreturn]] void exit_with(std::initializer_list<print_part> message, int status);
[[noreturn]] inline void exit_with(std::string_view message, int status)
{
    exit_with({print_part(message)}, status);
}

}  // namespace kit

#endif

// A buffered input file: the image or the lanes read in binary, a hex file
// read by lines in text mode (stream_mode.hpp).  A read that fails is a
// data fault (data_faults.hpp): it ends the run with "read error".
#ifndef KIT_INPUT_HPP
#define KIT_INPUT_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "host/host_io.hpp"
#include "io/stream_mode.hpp"

namespace kit {

// A line of a text input where it lies: see input::next_line().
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

class input {
public:
    static constexpr std::size_t buffer_size = 64 * 1024;
    // A regular file is read 64 KiB at a time for the first 1 MiB of each
    // pass, as every input is, and 1 MiB at a time from there on: a large
    // image in few system calls, a small one (most chips) read exactly as
    // before, the same reads at the same offsets.
    static constexpr std::size_t large_fill = 1024 * 1024;
    static constexpr unsigned small_fills = large_fill / buffer_size;

    input() = default;
    input(const input &) = delete;
    input &operator=(const input &) = delete;
    ~input();

    // Takes over an open descriptor (a HANDLE on Windows).
    void attach(host::descriptor fd, stream_mode mode);
    // Takes over a file just opened by name, with the stamp its open took
    // where it is a regular file (and none elsewhere), so that it is not
    // looked at again.  One that close() finds changed is a read fault, as
    // the bytes read may come from two versions of it (a build that wrote
    // it meanwhile), or from a size it no longer has.  A file renamed over
    // its name is no change: the one opened is read.
    void attach_opened(host::descriptor fd, stream_mode mode, const std::optional<host::file_stamp> &at_open);
    host::descriptor fd() const { return fd_; }

    // Reads up to n bytes; fewer only at the end of input or on an error.
    std::size_t read(void *dst, std::size_t n);

    // ---- binary inputs ----
    // The bytes buffered now, refilling first when none are; empty at the
    // end of input.  skip() drops what the caller used.
    std::size_t available(const unsigned char *&data);
    // The next n bytes, fewer only at the end of input, nullptr when none
    // are left; got says how many.  They stay in the buffer where it holds
    // them whole and are copied into spare (n bytes) only where they
    // straddle two fills.  Valid until the next read.
    const unsigned char *next_bytes(std::size_t n, unsigned char *spare, std::size_t &got);

    // ---- text inputs, read by lines ----
    // Reads one line as fgets() does: at most cap - 1 bytes, stopping after
    // a LF, then a NUL.  Returns the number of bytes stored, 0 at the end.
    std::size_t read_line(char *dst, std::size_t cap);
    // The next line as read_line() with cap would store it (without the
    // NUL), seen where it lies in the buffer; copied into spare (cap bytes)
    // only where it straddles two fills.  False at the end.  Valid until
    // the next read.
    bool next_line(text_line &line, char *spare, std::size_t cap);
    // The whole lines buffered now, as the file holds them (the CR of each
    // CR LF still in), up to the last LF of the fill, or every byte left at
    // the end of the input; for a caller that takes a line where it lies
    // and skip()s it.  Empty where the next line goes on in the next fill:
    // next_line() takes that one.
    std::string_view buffered_lines() const
    {
        // lines_end_ is 0 but for a text fill.
        if (pos_ >= lines_end_)
            return {};
        return {reinterpret_cast<const char *>(buf_.get()) + pos_, lines_end_ - pos_};
    }

    // Drops n bytes that available() or buffered_lines() showed.
    void skip(std::size_t n) { pos_ += n; }

    // One of streams read side by side (the lanes), before the first read:
    // its large fills are a share of 1 MiB, so that together they hold
    // what one input holds and a run's memory stays small.
    void share_large_fill(std::size_t streams);

    // Back to the first byte, as for a second pass.  A text file that fits
    // in one fill is not read again.  An input that cannot seek (a pipe)
    // cannot be read twice: a read fault.
    void rewind();
    // After the last read; a failed close of a file only read loses
    // nothing.
    void close();

private:
    void ensure_buffer();
    std::size_t next_fill_size() const;
    bool refill();
    std::size_t cut_text(std::size_t first, std::size_t end);
    bool first_fill_is_whole_input();
    void find_last_line_end();

    host::descriptor fd_ = host::no_descriptor;
    stream_mode mode_ = stream_mode::binary;
    std::optional<host::file_stamp> opened_as_;
    // A fill is read at buf_ + fill_at, as aligned as the buffer; the byte
    // before it is for the CR held from the fill before (cr_held_), where
    // the fill then starts.
    static constexpr std::size_t fill_at = 64;
    std::unique_ptr<unsigned char[]> buf_;
    std::size_t large_fill_ = large_fill;
    std::size_t allocated_ = 0;
    bool regular_ = false;  // a regular file, as the open or attach() found it
    std::size_t pos_ = 0;        // next byte to read
    std::size_t len_ = 0;        // bytes in the buffer
    std::size_t lines_end_ = 0;  // past the last whole line of a text fill, else 0
    bool at_end_ = false;
    bool cr_held_ = false;  // a CR at the end of a fill waits for its LF
    // Since the first byte: a rewind reads nothing again where one fill
    // holds the whole input.
    unsigned fills_since_start_ = 0;
};

}  // namespace kit

#endif

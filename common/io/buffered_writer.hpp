// The buffer that outputs and consoles share: bytes gathered in 64 KiB and
// written out in large writes, LF as CR LF in text mode.
//
// What a failed write does is the owner's: a data output reports a data
// fault (data_faults.hpp), which ends the run; a console lets it go,
// dropping every later text once its reader has gone.
#ifndef KIT_BUFFERED_WRITER_HPP
#define KIT_BUFFERED_WRITER_HPP

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/host_io.hpp"
#include "io/stream_mode.hpp"

namespace kit {

class buffered_writer {
public:
    static constexpr std::size_t buffer_size = 64 * 1024;
    // Where write_behind() is set, full buffers past this many bytes are
    // written out on the writer thread.
    static constexpr std::uint64_t behind_past = 64 * buffer_size;

    buffered_writer(const buffered_writer &) = delete;
    buffered_writer &operator=(const buffered_writer &) = delete;

    host::descriptor fd() const { return fd_; }
    bool is_text() const { return mode_ == stream_mode::text; }
    // A console whose reader has gone, which drops every later text.
    bool reader_gone() const { return dropped_; }
    // Writes out what the buffer holds, after every write handed to the
    // writer thread.
    void flush();
    // Flushes and closes (standard descriptors too).
    void close();

protected:
    enum class on_failure { data_fault, let_go };

    explicit buffered_writer(on_failure failure) : failure_(failure) {}
    ~buffered_writer();

    void attach_descriptor(host::descriptor fd, stream_mode mode);
    void ensure_buffer()
    {
        if (!buf_)
            buf_ = std::make_unique_for_overwrite<unsigned char[]>(buffer_size);
    }
    std::size_t room() const { return buffer_size - len_; }
    unsigned char *end_of_buffered() { return buf_.get() + len_; }
    void add_buffered(std::size_t n)
    {
        len_ += n;
        writing_ = true;
    }
    // Appends n bytes in the stream's mode; false once a write-out failed,
    // so that a loop stops offering more.  Binary bytes fill the buffer to
    // its end, and it is written out whole when the first byte past it
    // comes; text goes in pieces (a line up to its LF, then CR LF), and a
    // piece that does not fit writes the buffer out first.
    bool append(const void *src, std::size_t n);
    // Appends bytes stored as they are to go out (CR LF already in a text
    // stream's), written out at the points append() would choose.
    bool append_stored(const unsigned char *src, std::size_t n);
    bool write_buffer_out();
    // write_buffer_out() of a full buffer, which goes to the writer thread
    // (write_behind.hpp) past the first 4 MiB once write_behind() is set.
    bool write_full_buffer_out();
    void write_behind() { behind_ = true; }
    bool write_raw(const unsigned char *src, std::size_t n);
    // Text in UTF-8 that a host's console takes through a call of its own.
    void set_utf8_text(bool on) { utf8_text_ = on; }
    bool failed() const { return failed_; }

private:
    bool append_piece(const unsigned char *src, std::size_t n);
    bool append_binary(const unsigned char *src, std::size_t n);

    host::descriptor fd_ = host::no_descriptor;
    stream_mode mode_ = stream_mode::binary;
    on_failure failure_;
    std::unique_ptr<unsigned char[]> buf_;
    std::size_t len_ = 0;
    bool writing_ = false;  // something was written: a failed close then counts
    bool behind_ = false;      // full buffers may go to the writer thread
    std::uint64_t full_written_ = 0;  // by the run itself, up to behind_past
    bool utf8_text_ = false;
    bool dropped_ = false;  // a console whose reader has gone
    bool failed_ = false;   // a write failed otherwise than by its reader going
};

}  // namespace kit

#endif

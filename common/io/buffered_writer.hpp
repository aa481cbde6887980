// The buffer that outputs and consoles share: bytes gathered in 64 KiB and
// written out in large writes, LF as CR LF in text mode.
//
// What a failed write does is the owner's: a data output ends the run at
// the call that made it (data_faults.hpp); a console lets it go, dropping
// every later text once its reader has gone, and keeps only write_failed()
// for texts that were asked for.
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
    // A temporary file, which no one reads before its rename, is written
    // out 64 KiB at a time for its first 1 MiB, as every stream is, and
    // 1 MiB at a time from there on: a large image in few system calls,
    // a small one written exactly as before.
    static constexpr std::size_t unseen_buffer_size = 1024 * 1024;

    buffered_writer(const buffered_writer &) = delete;
    buffered_writer &operator=(const buffered_writer &) = delete;

    host::descriptor fd() const { return fd_; }
    bool is_text() const { return mode_ == stream_mode::text; }
    // A console whose reader has gone, which drops every later text.
    bool reader_gone() const { return dropped_; }
    // Writes out what the buffer holds.
    void flush();
    // Flushes and closes (standard descriptors too).
    void close();
    // flush() at the process's end, which has a status of its own: a
    // failure there is let go.
    void flush_at_exit();

protected:
    enum class on_failure { data_fault, let_go };

    explicit buffered_writer(on_failure failure) : failure_(failure) {}
    ~buffered_writer();

    void attach_descriptor(host::descriptor fd, stream_mode mode);
    // A temporary file's buffer, which grows to size past the first 1 MiB;
    // 0 for any other stream.
    void set_unseen_size(std::size_t size) { unseen_size_ = size; }
    std::size_t unseen_size() const { return unseen_size_; }
    void ensure_buffer()
    {
        // Only the pages written are resident: a small output takes no
        // more memory for the buffer's room to grow.
        const std::size_t size = unseen_size_ ? unseen_size_ : buffer_size;
        if (!buf_ || allocated_ != size) {
            buf_ = std::make_unique_for_overwrite<unsigned char[]>(size);
            allocated_ = size;
        }
    }
    std::size_t room() const { return capacity_ - len_; }
    unsigned char *end_of_buffered() { return buf_.get() + len_; }
    void add_buffered(std::size_t n)
    {
        len_ += n;
        writing_ = true;
    }
    // Appends n bytes in the stream's mode.  Binary bytes fill the buffer
    // to its end, and it is written out whole when the first byte past it
    // comes; text goes in pieces (a line up to its LF, then CR LF), and a
    // piece that does not fit writes the buffer out first.
    void append(const void *src, std::size_t n);
    // Appends bytes stored as they are to go out (CR LF already in a text
    // stream's), written out at the points append() would choose.
    void append_stored(const unsigned char *src, std::size_t n);
    void write_buffer_out();
    void write_raw(const unsigned char *src, std::size_t n);
    // Text in UTF-8 that a host's console takes through a call of its own.
    void set_utf8_text(bool on) { utf8_text_ = on; }
    bool failed() const { return failed_; }

private:
    void append_piece(const unsigned char *src, std::size_t n);
    void append_binary(const unsigned char *src, std::size_t n);
    void write_failed_here();

    host::descriptor fd_ = host::no_descriptor;
    stream_mode mode_ = stream_mode::binary;
    on_failure failure_;
    std::unique_ptr<unsigned char[]> buf_;
    std::size_t allocated_ = 0;
    std::size_t capacity_ = buffer_size;  // where the buffer is written out now
    std::size_t unseen_size_ = 0;
    std::uint64_t written_ = 0;
    std::size_t len_ = 0;
    bool writing_ = false;  // something was written: a failed close then counts
    bool utf8_text_ = false;
    bool dropped_ = false;  // a console whose reader has gone
    bool failed_ = false;   // a write failed otherwise than by its reader going
};

}  // namespace kit

#endif

#include "io/buffered_writer.hpp"

#include <algorithm>
#include <cstring>

#include "io/data_faults.hpp"

namespace kit {

buffered_writer::~buffered_writer()
{
    if (fd_ >= 0 && !host::is_standard(fd_))
        host::close(fd_);
}

void buffered_writer::attach_descriptor(host::descriptor fd, stream_mode mode)
{
    fd_ = fd;
    mode_ = mode;
    len_ = 0;
    writing_ = dropped_ = failed_ = false;
    capacity_ = buffer_size;
    written_ = 0;
}

void buffered_writer::write_failed_here()
{
    failed_ = true;
    if (failure_ == on_failure::data_fault)
        end_run_on_data_fault(data_fault::write);
}

void buffered_writer::write_raw(const unsigned char *src, std::size_t n)
{
    if (dropped_)
        return;
    switch (host::write_all(fd_, src, n, utf8_text_)) {
    case host::write_outcome::done:
        written_ += n;
        if (unseen_size_ && written_ >= unseen_buffer_size)
            capacity_ = unseen_size_;
        return;
    case host::write_outcome::reader_gone:
        // A console whose reader has gone only carried texts: they are
        // dropped and the run goes on to complete its files.  Data fails
        // as any write does.
        if (failure_ == on_failure::let_go) {
            dropped_ = true;
            return;
        }
        break;
    case host::write_outcome::failed:
        break;
    }
    write_failed_here();
}

void buffered_writer::write_buffer_out()
{
    std::size_t n = len_;
    len_ = 0;  // what failed is not offered again at the exit
    if (fd_ >= 0)
        write_raw(buf_.get(), n);
}

// The buffer is written out before a piece that does not fit; a piece as
// large as the buffer goes out in one write.
void buffered_writer::append_piece(const unsigned char *src, std::size_t n)
{
    if (room() < n && len_ > 0)
        write_buffer_out();
    if (n >= capacity_) {
        write_raw(src, n);
        return;
    }
    std::memcpy(buf_.get() + len_, src, n);
    len_ += n;
}

// The buffer is filled to its end and written out whole, when the first
// byte past it comes.
void buffered_writer::append_binary(const unsigned char *src, std::size_t n)
{
    while (n > 0) {
        if (room() == 0)
            write_buffer_out();
        const std::size_t k = std::min(n, room());
        std::memcpy(buf_.get() + len_, src, k);
        len_ += k;
        src += k;
        n -= k;
    }
}

void buffered_writer::append(const void *src, std::size_t n)
{
    if (n == 0)
        return;  // src may then be null, as in an empty string_view
    auto *p = static_cast<const unsigned char *>(src);
    ensure_buffer();
    writing_ = true;
    if (mode_ == stream_mode::binary) {
        append_binary(p, n);
        return;
    }
    static const unsigned char crlf[2] = {'\r', '\n'};
    while (n > 0) {
        auto *lf = static_cast<const unsigned char *>(std::memchr(p, '\n', n));
        std::size_t k = lf ? static_cast<std::size_t>(lf - p) : n;
        append_piece(p, k);
        if (!lf)
            break;
        append_piece(crlf, 2);
        p += k + 1;
        n -= k + 1;
    }
}

void buffered_writer::append_stored(const unsigned char *src, std::size_t n)
{
    ensure_buffer();
    writing_ = true;
    if (mode_ == stream_mode::binary) {
        append_binary(src, n);
        return;
    }
    // The pieces append() makes of the same text: each line, then its CR LF.
    while (n > 0) {
        const auto *lf = static_cast<const unsigned char *>(std::memchr(src, '\n', n));
        std::size_t k = lf ? static_cast<std::size_t>(lf - src) + 1 : n;
        const std::size_t line_end = k >= 2 && src[k - 2] == '\r' && src[k - 1] == '\n' ? 2 : 0;
        append_piece(src, k - line_end);
        if (line_end > 0)
            append_piece(src + k - line_end, line_end);
        src += k;
        n -= k;
    }
}

void buffered_writer::flush()
{
    if (len_ > 0 && writing_)
        write_buffer_out();
}

void buffered_writer::flush_at_exit()
{
    failure_ = on_failure::let_go;
    flush();
}

void buffered_writer::close()
{
    if (fd_ < 0)
        return;
    flush();
    host::descriptor fd = fd_;
    fd_ = host::no_descriptor;
    if (!host::close(fd) && writing_)
        write_failed_here();
}

}  // namespace kit

#include "streams.hpp"

#include <algorithm>
#include <cstring>

#include "console_charset.hpp"
#include "host_io.hpp"
#include "sjis_text.hpp"
#include "sjis_utf8.hpp"

namespace kit {

stream std_out;
stream std_err;

namespace {

// Every attached stream, so that the end of the process writes them all
// out: a list through the streams themselves, of any length.
stream *first_stream = nullptr;
bool exiting = false;

}  // namespace

stream::~stream()
{
    if (fd_ < 0)
        return;
    unregister_stream();
    if (!host::is_standard(fd_))
        host::close(fd_);
}

void stream::register_stream()
{
    next_ = first_stream;
    first_stream = this;
}

void stream::unregister_stream()
{
    for (stream **at = &first_stream; *at; at = &(*at)->next_)
        if (*at == this) {
            *at = next_;
            return;
        }
}

void stream::attach(host::descriptor fd, stream_mode mode, on_fault faults)
{
    if (fd_ >= 0)
        unregister_stream();
    fd_ = fd;
    mode_ = mode;
    pos_ = len_ = lines_end_ = 0;
    writing_ = at_end_ = cr_held_ = cooked_ = false;
    fills_since_start_ = 0;
    exit_on_fault_ = faults == on_fault::end_run;
    dropped_ = false;
    register_stream();
}

void stream::ensure_buffer()
{
    if (!buf_)
        buf_ = std::make_unique_for_overwrite<unsigned char[]>(buffer_size);
}

void stream::read_fault()
{
    at_end_ = true;
    pos_ = len_ = lines_end_ = 0;
    fills_since_start_ = 0;
    if (exit_on_fault_ && !exiting)
        exit_with(text::read_error, 1);
}

void stream::write_fault()
{
    if (exit_on_fault_ && !exiting)
        exit_with(text::write_error, 1);
}

// ---- reading ----

// Text mode, over the raw bytes of one fill: cut at the first 0x1A, and
// hold back a CR that ends the fill until the next fill shows what follows
// it.  The CR of each CR LF stays in the buffer and is dropped as the bytes
// are taken, so a CR in the buffer pairs with a LF only where one follows
// it there.
std::size_t stream::cut_text(std::size_t raw_len)
{
    unsigned char *b = buf_.get();
    std::size_t n = raw_len;
    if (auto *z = static_cast<unsigned char *>(std::memchr(b, 0x1A, n))) {
        n = static_cast<std::size_t>(z - b);
        at_end_ = true;
    }
    if (!at_end_ && n > 0 && b[n - 1] == '\r') {
        cr_held_ = true;
        --n;
    }
    return n;
}

// A regular text file shorter than the buffer is read to its end at once,
// so that a rewind finds it whole in the buffer.  Other files are read as
// they come: a pipe or a terminal must not be waited on for more.
bool stream::first_fill_is_whole_input()
{
    return mode_ == stream_mode::text && host::is_regular_file(fd_);
}

bool stream::refill()
{
    // The spent fill stays in the buffer: it may be the whole input, for a
    // rewind.
    pos_ = len_;
    if (at_end_ || fd_ < 0)
        return false;
    ensure_buffer();
    for (;;) {
        std::size_t start = 0;
        if (cr_held_) {
            buf_[0] = '\r';
            start = 1;
            cr_held_ = false;
        }
        std::ptrdiff_t r = host::read_some(fd_, buf_.get() + start, buffer_size - start);
        if (r < 0) {
            read_fault();
            return false;
        }
        if (r == 0) {
            at_end_ = true;
            if (start == 0)
                return false;
            // A held CR with nothing after it is a lone CR.
            ++fills_since_start_;
            cooked_ = false;
            pos_ = 0;
            len_ = start;
            find_last_line_end();
            return true;
        }
        std::size_t raw = start + static_cast<std::size_t>(r);
        if (fills_since_start_ == 0 && raw < buffer_size && first_fill_is_whole_input()) {
            // Up to the buffer's end or the file's.
            while (raw < buffer_size) {
                std::ptrdiff_t more = host::read_some(fd_, buf_.get() + raw, buffer_size - raw);
                // An error is left for the next fill's read to meet, once
                // the bytes already read have been taken: it ends the
                // input where it stands in the file.
                if (more < 0)
                    break;
                if (more == 0) {
                    at_end_ = true;
                    break;
                }
                raw += static_cast<std::size_t>(more);
            }
        }
        ++fills_since_start_;
        cooked_ = false;
        pos_ = 0;
        len_ = mode_ == stream_mode::binary ? raw : cut_text(raw);
        find_last_line_end();
        if (len_ > 0)
            return true;
        if (at_end_)
            return false;
    }
}

void stream::find_last_line_end()
{
    lines_end_ = 0;
    if (mode_ != stream_mode::text)
        return;
    if (at_end_) {
        lines_end_ = len_;
        return;
    }
    for (std::size_t i = len_; i > 0; --i)
        if (buf_[i - 1] == '\n') {
            lines_end_ = i;
            return;
        }
}

// Drops the CR of every CR LF in what is left of the fill, in place, for
// the callers that take the buffer as it is.
void stream::cook_text()
{
    if (mode_ != stream_mode::text || cooked_)
        return;
    cooked_ = true;
    lines_end_ = 0;
    unsigned char *b = buf_.get();
    std::size_t out = pos_;
    std::size_t i = pos_;
    while (i < len_) {
        auto *cr = static_cast<unsigned char *>(std::memchr(b + i, '\r', len_ - i));
        std::size_t seg_end = cr ? static_cast<std::size_t>(cr - b) : len_;
        if (out != i)
            std::memmove(b + out, b + i, seg_end - i);
        out += seg_end - i;
        i = seg_end;
        if (!cr)
            break;
        ++i;  // past the CR, kept unless a LF follows
        if (i == len_ || b[i] != '\n')
            b[out++] = '\r';
    }
    len_ = out;
}

std::size_t stream::read(void *dst, std::size_t n)
{
    auto *out = static_cast<unsigned char *>(dst);
    std::size_t done = 0;
    while (done < n) {
        if (pos_ == len_ && !refill())
            break;
        const unsigned char *p = buf_.get() + pos_;
        std::size_t k = std::min(n - done, len_ - pos_);
        std::size_t taken = k;
        if (mode_ == stream_mode::text && !cooked_) {
            // Up to the first CR; the CR of a CR LF is dropped.
            if (auto *cr = static_cast<const unsigned char *>(std::memchr(p, '\r', k))) {
                k = static_cast<std::size_t>(cr - p);
                taken = k + 1;
                if (pos_ + taken < len_ && p[taken] == '\n') {
                    std::memcpy(out + done, p, k);
                    pos_ += taken;
                    done += k;
                    continue;
                }
                k = taken;  // a lone CR is a byte like any other
            }
        }
        std::memcpy(out + done, p, k);
        pos_ += taken;
        done += k;
    }
    return done;
}

std::size_t stream::read_line(char *dst, std::size_t cap)
{
    if (cap == 0)
        return 0;
    const bool drop_cr = mode_ == stream_mode::text;
    std::size_t n = 0;
    while (n < cap - 1) {
        if (pos_ == len_ && !refill())
            break;
        const unsigned char c = buf_[pos_++];
        if (c == '\r' && drop_cr && !cooked_ && pos_ < len_ && buf_[pos_] == '\n')
            continue;
        dst[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    dst[n] = '\0';
    return n;
}

bool stream::next_line(text_line &line, char *spare, std::size_t cap)
{
    if (pos_ == len_ && !refill())
        return false;
    if (cap < 2 || cooked_ || mode_ != stream_mode::text) {
        line = {spare, read_line(spare, cap), false};
        return line.size > 0;
    }
    const char *p = reinterpret_cast<const char *>(buf_.get()) + pos_;
    const std::size_t left = len_ - pos_;
    const std::size_t window = std::min(left, cap);
    const auto *lf = static_cast<const char *>(std::memchr(p, '\n', window));
    if (lf) {
        const auto k = static_cast<std::size_t>(lf - p);  // where the LF is
        const bool cr_lf = k > 0 && p[k - 1] == '\r';
        if (k < cap - 1 || cr_lf) {
            pos_ += k + 1;
            line = {p, cr_lf ? k : k + 1, cr_lf};
            return true;
        }
    }
    if (left >= cap || (!lf && at_end_)) {
        // A piece of a long line, or the last line, with no LF to meet.
        const std::size_t k = std::min(left, cap - 1);
        pos_ += k;
        line = {p, k, false};
        return true;
    }
    // The line goes on in the next fill.
    line = {spare, read_line(spare, cap), false};
    return line.size > 0;
}

std::size_t stream::available(const unsigned char *&data)
{
    if (pos_ == len_ && !refill())
        return 0;
    cook_text();
    data = buf_.get() + pos_;
    return len_ - pos_;
}

const unsigned char *stream::next_bytes(std::size_t n, unsigned char *spare, std::size_t &got)
{
    got = 0;
    if (pos_ == len_ && !refill())
        return nullptr;
    cook_text();
    if (len_ - pos_ >= n) {
        const unsigned char *in_place = buf_.get() + pos_;
        pos_ += n;
        got = n;
        return in_place;
    }
    got = read(spare, n);
    return got > 0 ? spare : nullptr;
}

void stream::rewind()
{
    if (fd_ < 0)
        return;
    if (!host::seek_to_start(fd_)) {
        // A pipe cannot be read a second time.
        read_fault();
        return;
    }
    if (fills_since_start_ == 1 && at_end_ && !cooked_) {
        // The whole input is in the buffer as the file holds it.
        pos_ = 0;
        return;
    }
    pos_ = len_ = lines_end_ = 0;
    fills_since_start_ = 0;
    at_end_ = cr_held_ = cooked_ = false;
}

// ---- writing ----

bool stream::write_raw(const unsigned char *src, std::size_t n)
{
    if (dropped_)
        return true;
    switch (host::write_all(fd_, src, n, kit_text_utf8_)) {
    case host::write_outcome::done:
        return true;
    case host::write_outcome::reader_gone:
        // A console whose reader has gone only carried texts: they are
        // dropped and the run goes on to complete its files.  A data stream
        // (exit_on_fault) fails as any write does.
        if (!exit_on_fault_) {
            dropped_ = true;
            return true;
        }
        break;
    case host::write_outcome::failed:
        break;
    }
    write_failed_ = true;
    write_fault();
    return false;
}

bool stream::write_buffer_out()
{
    std::size_t n = len_;
    len_ = 0;  // what failed is not offered again at the exit
    if (fd_ < 0)
        return false;
    return write_raw(buf_.get(), n);
}

void stream::write(const void *src, std::size_t n)
{
    append_bytes(src, n);
}

// False once a write-out failed, so that a loop stops offering more.
bool stream::append_bytes(const void *src, std::size_t n)
{
    if (n == 0)
        return true;  // src may then be null, as in an empty string_view
    auto *p = static_cast<const unsigned char *>(src);
    ensure_buffer();
    writing_ = true;
    auto append = [this](const unsigned char *s, std::size_t k) {
        if (buffer_size - len_ < k && len_ > 0 && !write_buffer_out())
            return false;
        if (k >= buffer_size)
            return write_raw(s, k);
        std::memcpy(buf_.get() + len_, s, k);
        len_ += k;
        return true;
    };
    if (mode_ == stream_mode::binary)
        return append(p, n);
    static const unsigned char crlf[2] = {'\r', '\n'};
    while (n > 0) {
        auto *lf = static_cast<const unsigned char *>(std::memchr(p, '\n', n));
        std::size_t k = lf ? static_cast<std::size_t>(lf - p) : n;
        if (!append(p, k))
            return false;
        if (!lf)
            break;
        if (!append(crlf, 2))
            return false;
        p += k + 1;
        n -= k + 1;
    }
    return true;
}

void stream::put(unsigned char c)
{
    if (c == '\n' || len_ == buffer_size || !buf_) {
        append_bytes(&c, 1);
        return;
    }
    writing_ = true;
    buf_[len_++] = c;
}

void stream::fill(unsigned char byte, std::uint64_t count)
{
    if (mode_ == stream_mode::text && byte == '\n') {
        for (; count > 0; --count)
            if (!append_bytes(&byte, 1))
                return;
        return;
    }
    ensure_buffer();
    writing_ = true;
    while (count > 0) {
        if (len_ == buffer_size && !write_buffer_out())
            return;
        std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_size - len_));
        std::memset(buf_.get() + len_, byte, k);
        len_ += k;
        count -= k;
    }
}

void stream::write_at(std::uint64_t offset, const void *src, std::size_t n)
{
    flush();
    if (!host::write_all_at(fd_, offset, static_cast<const unsigned char *>(src), n))
        write_fault();
}

void stream::set_size(std::uint64_t size)
{
    flush();
    if (!host::set_size(fd_, size))
        write_fault();
}

void stream::print(std::initializer_list<print_part> parts)
{
    if (written_out_first_)
        written_out_first_->flush();
    if (before_print_)
        before_print_();
    for (const print_part &part : parts) {
        if (!kit_text_utf8_)
            append_bytes(part.text.data(), part.text.size());
        else if (part.verbatim)
            write_user_text_utf8(part.text);
        else
            write_utf8(part.text);
    }
    if (flush_each_print_)
        flush();
}

void stream::print_ascii(std::string_view text)
{
    ensure_buffer();
    if (buffer_size - len_ >= text.size()) {
        std::memcpy(buf_.get() + len_, text.data(), text.size());
        len_ += text.size();
        writing_ = true;
    } else {
        append_bytes(text.data(), text.size());
    }
    if (flush_each_print_)
        flush();
}

// A piece at a time; the text mode still turns each LF into CR LF.
void stream::write_utf8(std::string_view sjis)
{
    char piece[256];
    while (!sjis.empty())
        if (!append_bytes(piece, sjis_to_utf8(sjis, piece, sizeof piece)))
            return;
}

// The user's bytes as the host reads its names: as they are on POSIX, from
// the ANSI code page on Windows.
void stream::write_user_text_utf8(std::string_view bytes)
{
    char piece[256];
    while (!bytes.empty())
        if (!append_bytes(piece, host::user_text_to_utf8(bytes, piece, sizeof piece)))
            return;
}

void stream::flush()
{
    if (len_ > 0 && writing_)
        write_buffer_out();
}

void stream::close()
{
    if (fd_ < 0)
        return;
    flush();
    host::descriptor fd = fd_;
    unregister_stream();
    fd_ = host::no_descriptor;
    if (!host::close(fd) && writing_)
        write_fault();
}

// ---- process ----

void init_console()
{
    host::prepare_process();
    std_out.attach(host::standard_descriptor(1), stream_mode::text);
    std_err.attach(host::standard_descriptor(2), stream_mode::text);
    // On one file or pipe, standard error alone is written through: it
    // carries a few texts a run, while standard output may carry data
    // (IMGCAST's records), which stays in large writes.  Standard error
    // then never holds a text that later output could overtake, and what
    // standard output holds goes out before each text of standard error.
    const bool one_file = host::same_file_or_pipe(std_out.fd(), std_err.fd());
    std_out.set_flush_each_print(host::is_terminal(std_out.fd()));
    std_err.set_flush_each_print(one_file || host::is_terminal(std_err.fd()));
    std_err.set_written_out_first(one_file ? &std_out : nullptr);
    choose_console_charsets();
}

void stream::flush_all_but_standard_error()
{
    exiting = true;
    for (stream *s = first_stream; s; s = s->next_)
        if (s != &std_out && s != &std_err)
            s->flush();
    std_out.flush();
}

void exit_process(int status)
{
    stream::flush_all_but_standard_error();
    std_err.draw_held_back();
    std_err.flush();
    // What a finished run has committed is gone from the list.
    host::remove_outputs();
    host::end_process(status);
}

void exit_with(std::initializer_list<print_part> message, int status)
{
    // The message comes after every output is written out, last of all.
    stream::flush_all_but_standard_error();
    std_err.print(message);
    exit_process(status);
}

}  // namespace kit

#include "io/input.hpp"

#include <algorithm>
#include <cstring>

#include "io/buffer_share.hpp"
#include "io/data_faults.hpp"

namespace kit {

input::~input()
{
    if (fd_ >= 0 && !host::is_standard(fd_))
        host::close(fd_);
}

void input::attach(host::descriptor fd, stream_mode mode)
{
    attach_opened(fd, mode, std::nullopt);
    regular_ = host::is_regular_file(fd);
}

void input::attach_opened(host::descriptor fd, stream_mode mode, const std::optional<host::file_stamp> &at_open)
{
    fd_ = fd;
    regular_ = at_open.has_value();
    mode_ = mode;
    opened_as_ = at_open;
    pos_ = len_ = lines_end_ = 0;
    at_end_ = cr_held_ = false;
    fills_since_start_ = 0;
}

// Only the pages a fill touches are resident: a pipe's or a small file's
// input takes no more memory for the large fills it never makes.
void input::ensure_buffer()
{
    if (!buf_ || allocated_ != large_fill_) {
        buf_ = std::make_unique_for_overwrite<unsigned char[]>(fill_at + large_fill_);
        allocated_ = large_fill_;
    }
}

void input::share_large_fill(std::size_t streams)
{
    large_fill_ = large_share(large_fill, streams);
}

std::size_t input::next_fill_size() const
{
    return regular_ && fills_since_start_ >= small_fills ? large_fill_ : buffer_size;
}

// Text mode, over the raw bytes of one fill: cut at the first 0x1A, and
// hold back a CR that ends the fill until the next fill shows what follows
// it.  The CR of each CR LF stays in the buffer and is dropped as the bytes
// are taken, so a CR in the buffer pairs with a LF only where one follows
// it there.
std::size_t input::cut_text(std::size_t first, std::size_t end)
{
    unsigned char *b = buf_.get();
    if (auto *z = static_cast<unsigned char *>(std::memchr(b + first, 0x1A, end - first))) {
        end = static_cast<std::size_t>(z - b);
        at_end_ = true;
    }
    if (!at_end_ && end > first && b[end - 1] == '\r') {
        cr_held_ = true;
        --end;
    }
    return end;
}

// A regular text file shorter than the buffer is read to its end at once,
// so that a rewind finds it whole in the buffer.  Other files are read as
// they come: a pipe or a terminal must not be waited on for more.
bool input::first_fill_is_whole_input()
{
    return mode_ == stream_mode::text && regular_;
}

bool input::refill()
{
    // The spent fill stays in the buffer: it may be the whole input, for a
    // rewind.
    pos_ = len_;
    if (at_end_ || fd_ < 0)
        return false;
    ensure_buffer();
    for (;;) {
        std::ptrdiff_t r = host::read_some(fd_, buf_.get() + fill_at, next_fill_size());
        std::size_t first = fill_at;
        if (cr_held_) {
            first = fill_at - 1;
            buf_[first] = '\r';
            cr_held_ = false;
        }
        if (r < 0)
            end_run_on_data_fault(data_fault::read);
        if (r == 0) {
            at_end_ = true;
            if (first == fill_at)
                return false;
            // A held CR with nothing after it is a lone CR.
            ++fills_since_start_;
            pos_ = first;
            len_ = fill_at;
            find_last_line_end();
            return true;
        }
        std::size_t raw = fill_at + static_cast<std::size_t>(r);
        if (fills_since_start_ == 0 && raw < fill_at + buffer_size && first_fill_is_whole_input()) {
            // Up to the buffer's end or the file's.
            while (raw < fill_at + buffer_size) {
                std::ptrdiff_t more = host::read_some(fd_, buf_.get() + raw, fill_at + buffer_size - raw);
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
        pos_ = first;
        len_ = mode_ == stream_mode::binary ? raw : cut_text(first, raw);
        find_last_line_end();
        if (len_ > first)
            return true;
        if (at_end_)
            return false;
    }
}

void input::find_last_line_end()
{
    lines_end_ = 0;
    if (mode_ != stream_mode::text)
        return;
    if (at_end_) {
        lines_end_ = len_;
        return;
    }
    for (std::size_t i = len_; i > pos_; --i)
        if (buf_[i - 1] == '\n') {
            lines_end_ = i;
            return;
        }
}

std::size_t input::read(void *dst, std::size_t n)
{
    auto *out = static_cast<unsigned char *>(dst);
    std::size_t done = 0;
    while (done < n) {
        if (pos_ == len_ && !refill())
            break;
        const unsigned char *p = buf_.get() + pos_;
        std::size_t k = std::min(n - done, len_ - pos_);
        std::size_t taken = k;
        if (mode_ == stream_mode::text) {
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

std::size_t input::available(const unsigned char *&data)
{
    if (pos_ == len_ && !refill())
        return 0;
    data = buf_.get() + pos_;
    return len_ - pos_;
}

const unsigned char *input::next_bytes(std::size_t n, unsigned char *spare, std::size_t &got)
{
    got = 0;
    if (pos_ == len_ && !refill())
        return nullptr;
    if (len_ - pos_ >= n) {
        const unsigned char *in_place = buf_.get() + pos_;
        pos_ += n;
        got = n;
        return in_place;
    }
    got = read(spare, n);
    return got > 0 ? spare : nullptr;
}

std::size_t input::read_line(char *dst, std::size_t cap)
{
    if (cap == 0)
        return 0;
    const bool drop_cr = mode_ == stream_mode::text;
    std::size_t n = 0;
    while (n < cap - 1) {
        if (pos_ == len_ && !refill())
            break;
        const unsigned char c = buf_[pos_++];
        if (c == '\r' && drop_cr && pos_ < len_ && buf_[pos_] == '\n')
            continue;
        dst[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    dst[n] = '\0';
    return n;
}

bool input::next_line(text_line &line, char *spare, std::size_t cap)
{
    if (pos_ == len_ && !refill())
        return false;
    if (cap < 2 || mode_ != stream_mode::text) {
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

void input::rewind()
{
    if (fd_ < 0)
        return;
    // A pipe cannot be read a second time.
    if (!host::seek_to_start(fd_))
        end_run_on_data_fault(data_fault::read);
    if (fills_since_start_ == 1 && at_end_) {
        // The whole input is in the buffer as the file holds it: a pass's
        // first fill, which no held CR comes before.
        pos_ = fill_at;
        return;
    }
    pos_ = len_ = lines_end_ = 0;
    fills_since_start_ = 0;
    at_end_ = cr_held_ = false;
}

void input::close()
{
    if (fd_ < 0)
        return;
    const std::optional<host::file_stamp> now = opened_as_ ? host::regular_file_stamp(fd_) : std::nullopt;
    const bool changed = opened_as_ && (!now || host::bytes_may_differ(*opened_as_, *now));
    host::close(fd_);
    fd_ = host::no_descriptor;
    if (changed)
        end_run_on_data_fault(data_fault::read);
}

}  // namespace kit

/*
 * Handles long fills, a fill placed ahead of bytes already stored, and access by offset.
 * Sequential bytes gather in the inherited buffer; the offset calls flush it first, so the file is
 * up to date before it is touched out of order.
 */
#include "io/output.hpp"

#include <algorithm>
#include <cstring>

#include "io/buffer_share.hpp"
#include "io/data_faults.hpp"

namespace kit {

void output::attach(host::descriptor fd, stream_mode mode, bool unseen)
{
    set_unseen_size(unseen ? unseen_buffer_size : 0);
    attach_descriptor(fd, mode);
    ensure_buffer();
    in_spare_ = false;
    line_by_line_ = false;
}

void output::share_large_buffer(std::size_t streams)
{
    if (unseen_size() == 0)
        return;
    set_unseen_size(large_share(unseen_buffer_size, streams));
    ensure_buffer();
}

void output::fill(unsigned char byte, std::uint64_t count)
{
    // Each LF must go through append() to go out as CR LF; memset() would store bare LFs.
    if (is_text() && byte == '\n') {
        for (; count > 0; --count)
            append(&byte, 1);
        return;
    }
    ensure_buffer();
    while (count > 0) {
        if (room() == 0)
            write_buffer_out();
        // The minimum is taken in 64 bits, so a huge count is not cut before the comparison. With
        // 10 bytes of room, a count of 25 stores 10 and leaves 15.
        const auto k = static_cast<std::size_t>(std::min<std::uint64_t>(count, room()));
        std::memset(end_of_buffered(), byte, k);
        add_buffered(k);
        count -= k;
    }
}

void output::commit_after_fill(unsigned char byte, std::uint64_t count, std::size_t k)
{
    // The fill goes first and may write the buffer out: bytes stored in
    // place move to the spare before it.
    if (!in_spare_)
        std::memcpy(spare_, end_of_buffered(), k);
    // Makes commit() append from the spare, since fill() has moved the buffer's end.
    in_spare_ = true;
    fill(byte, count);
    commit(k);
}

void output::write_at(std::uint64_t offset, const void *src, std::size_t n)
{
    flush();
    if (!host::write_all_at(fd(), offset, static_cast<const unsigned char *>(src), n))
        end_run_on_data_fault(data_fault::write);
}

void output::read_at(std::uint64_t offset, void *dst, std::size_t n)
{
    flush();
    if (!host::read_all_at(fd(), offset, static_cast<unsigned char *>(dst), n))
        end_run_on_data_fault(data_fault::write);
}

void output::set_size(std::uint64_t size)
{
    flush();
    if (!host::set_size(fd(), size))
        end_run_on_data_fault(data_fault::write);
}

}  // namespace kit

/*
 * Gathers bytes in one buffer, appends them to the file when room runs short, and reads them back
 * by offset. The buffer's first byte stands at offset written_, which is how read_at() splits a
 * range between file and buffer.
 */
#include "io/scratch_file.hpp"

#include <algorithm>
#include <cstring>

#include "host/host_scratch.hpp"
#include "io/data_faults.hpp"

namespace kit {

scratch_file::~scratch_file()
{
    if (fd_ != host::no_descriptor)
        host::close(fd_);
}

bool scratch_file::open()
{
    fd_ = host::open_scratch_file();
    if (fd_ == host::no_descriptor)
        return false;
    buf_ = std::make_unique_for_overwrite<unsigned char[]>(buffer_size);
    return true;
}

unsigned char *scratch_file::room_for(std::size_t n, std::size_t &room)
{
    // With 576 bytes left and n = 1000, the held bytes go out first and the whole buffer is free
    // again.
    if (buffer_size - held_ < n)
        write_held();
    room = buffer_size - held_;
    return buf_.get() + held_;
}

void scratch_file::write_held()
{
    if (held_ == 0)
        return;
    if (host::write_all(fd_, buf_.get(), held_, false) != host::write_outcome::done)
        end_run_on_data_fault(data_fault::write);
    written_ += held_;
    held_ = 0;
}

void scratch_file::read_at(std::uint64_t at, unsigned char *out, std::size_t n)
{
    // What is still held is read from the buffer, the rest from the file.
    const std::uint64_t end = at + n;
    if (at < written_) {
        // With written_ = 1048576, ten bytes at 1048570 take six from the file, then four from the
        // buffer's start.
        const auto k = static_cast<std::size_t>(std::min<std::uint64_t>(end, written_) - at);
        if (!host::read_all_at(fd_, at, out, k))
            end_run_on_data_fault(data_fault::write);
        out += k;
        at += k;
    }
    if (at < end)
        std::memcpy(out, buf_.get() + (at - written_), static_cast<std::size_t>(end - at));
}

}  // namespace kit

// A buffered output file: the image, a lane, the records.  A write, flush
// or close that fails is a data fault (data_faults.hpp): it ends the run
// with "write error".
#ifndef KIT_OUTPUT_HPP
#define KIT_OUTPUT_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/buffered_writer.hpp"

namespace kit {

class output : public buffered_writer {
public:
    // The most contiguous bytes room_for() gives: 16 of the longest record
    // lines.
    static constexpr std::size_t most_contiguous = 9 * 1024;

    output() : buffered_writer(on_failure::data_fault) {}

    // Takes over an open descriptor (a HANDLE on Windows); the buffer is
    // there from then on.  unseen: a temporary file, read by no one before
    // its rename and removed if the run fails, whose buffer grows to 1 MiB
    // (buffered_writer.hpp).
    void attach(host::descriptor fd, stream_mode mode, bool unseen = false);
    // One of streams written side by side (the lanes), before the first
    // write: its buffer grows to a share of 1 MiB, so that together they
    // hold what one output holds and a run's memory stays small.
    void share_large_buffer(std::size_t streams);

    void write(const void *src, std::size_t n) { append(src, n); }
    void write(std::string_view s) { append(s.data(), s.size()); }
    void put(unsigned char c)
    {
        if (c == '\n' || room() == 0) {
            append(&c, 1);
            return;
        }
        *end_of_buffered() = c;
        add_buffered(1);
    }
    // Writes count copies of one byte (the image fill) without a loop of
    // single-byte calls.
    void fill(unsigned char byte, std::uint64_t count);

    // n (at most most_contiguous) contiguous bytes for the caller to store
    // what is to go out, as it is to go out (CR LF itself in text mode),
    // then commit() the first k of them: in the buffer where it has room
    // for n, else in a spare of the output's own, whose bytes commit()
    // appends at the write-out points write() would choose.  So every tool
    // formats in place, and a record that meets the buffer's end costs a
    // copy, never a path of its own.  Valid until the next call.
    unsigned char *room_for(std::size_t n)
    {
        in_spare_ = room() < n;
        return in_spare_ ? spare_ : end_of_buffered();
    }
    // room_for(n), and how many bytes may be stored there: all the
    // buffer's room where that holds n, else n in the spare.
    unsigned char *room_for(std::size_t n, std::size_t &room_there)
    {
        unsigned char *at = room_for(n);
        room_there = in_spare_ ? n : room();
        return at;
    }
    void commit(std::size_t k)
    {
        if (in_spare_)
            append_stored(spare_, k);
        else
            add_buffered(k);
    }
    // commit(k), with count copies of byte before the k bytes: the fill of
    // a gap found once the bytes after it were stored.
    void commit_after_fill(unsigned char byte, std::uint64_t count, std::size_t k);

    // A regular binary file only: writes out what is buffered, then n bytes
    // at offset, as a file laid out out of order is written; set_size()
    // then gives the file its length.
    void write_at(std::uint64_t offset, const void *src, std::size_t n);
    void set_size(std::uint64_t size);
    // Reads back n bytes at offset of what write_at() wrote (a check that
    // keeps no copy of the image); a failure is a write fault, as the file
    // is the output.
    void read_at(std::uint64_t offset, void *dst, std::size_t n);

    // On a terminal each line of records is written out as it comes.
    void set_line_by_line(bool on) { line_by_line_ = on; }
    bool line_by_line() const { return line_by_line_; }

private:
    unsigned char spare_[most_contiguous];
    bool in_spare_ = false;
    bool line_by_line_ = false;
};

}  // namespace kit

#endif

// A run's scratch file: bytes put aside as they are read, in large writes,
// and read back where the caller wants them.  It has no name and is gone
// when the process ends (host/host_scratch.hpp).  A write or read that
// fails is a data fault: "write error", as for any output.
#ifndef KIT_SCRATCH_FILE_HPP
#define KIT_SCRATCH_FILE_HPP

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/host_io.hpp"

namespace kit {

class scratch_file {
public:
    // Writes of this many bytes; as many as a fill of the floor's copy.
    static constexpr std::size_t buffer_size = 1024 * 1024;

    scratch_file() = default;
    scratch_file(const scratch_file &) = delete;
    scratch_file &operator=(const scratch_file &) = delete;
    ~scratch_file();

    // False when the host can make none.
    bool open();

    // At least n (at most buffer_size) contiguous bytes at the end of what
    // is put aside, and how many there are; commit() the first k of them.
    unsigned char *room_for(std::size_t n, std::size_t &room);
    void commit(std::size_t k) { held_ += k; }

    // n bytes at offset at of all those put aside.
    void read_at(std::uint64_t at, unsigned char *out, std::size_t n);

private:
    void write_held();

    host::descriptor fd_ = host::no_descriptor;
    std::unique_ptr<unsigned char[]> buf_;
    std::size_t held_ = 0;       // in buf_, not yet written
    std::uint64_t written_ = 0;  // bytes in the file
};

}  // namespace kit

#endif

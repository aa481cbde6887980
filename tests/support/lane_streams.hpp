// Streams for the byte-lane unit tests: in-memory files, and an input that
// arrives in blocks of chosen sizes.
#ifndef LANE_STREAMS_HPP
#define LANE_STREAMS_HPP

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "streams.hpp"

namespace lane_testing {

// A file in memory that a stream can be attached to and read back.
class memory_file {
public:
    memory_file() : fd_(memfd_create("lane-test", MFD_CLOEXEC))
    {
        if (fd_ < 0)
            throw std::runtime_error("memfd_create");
    }
    ~memory_file() { ::close(fd_); }
    memory_file(const memory_file &) = delete;
    memory_file &operator=(const memory_file &) = delete;

    // The stream gets a descriptor of its own, which it closes itself.
    void attach(kit::stream &s, kit::stream_mode mode) const { s.attach(dup(fd_), mode); }

    std::string contents() const
    {
        std::string all;
        char piece[65536];
        off_t at = 0;
        for (;;) {
            ssize_t n = pread(fd_, piece, sizeof piece, at);
            if (n <= 0)
                return all;
            all.append(piece, static_cast<std::size_t>(n));
            at += n;
        }
    }

private:
    int fd_;
};

// An input whose every read delivers exactly the next block: a packet
// socket keeps the writer's boundaries, so block edges fall where a test
// wants them (at odd offsets, one byte long, ...).  Blocks are at most
// 64 KiB, the stream's read size.
class block_source {
public:
    explicit block_source(std::vector<std::string> blocks)
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
            throw std::runtime_error("socketpair");
        reader_ = fds[0];
        writer_ = std::thread([fd = fds[1], blocks = std::move(blocks)] {
            for (const std::string &b : blocks)
                if (send(fd, b.data(), b.size(), MSG_NOSIGNAL) < 0)
                    break;
            ::close(fd);
        });
    }
    ~block_source()
    {
        rest();
        writer_.join();
        ::close(reader_);
    }
    block_source(const block_source &) = delete;
    block_source &operator=(const block_source &) = delete;

    void attach(kit::stream &s) const { s.attach(dup(reader_), kit::stream_mode::binary); }

    // What no read has taken yet.
    std::string rest()
    {
        std::string all;
        char piece[65536];
        ssize_t n;
        while ((n = ::read(reader_, piece, sizeof piece)) > 0)
            all.append(piece, static_cast<std::size_t>(n));
        return all;
    }

private:
    int reader_ = -1;
    std::thread writer_;
};

// The bytes cut into consecutive blocks of the given sizes (none 0); what
// is left follows in blocks of 64 KiB.
inline std::vector<std::string> cut(const std::string &bytes, const std::vector<std::size_t> &sizes)
{
    std::vector<std::string> blocks;
    std::size_t at = 0;
    for (std::size_t n : sizes) {
        if (at >= bytes.size())
            break;
        blocks.push_back(bytes.substr(at, n));
        at += n;
    }
    for (; at < bytes.size(); at += 65536)
        blocks.push_back(bytes.substr(at, 65536));
    return blocks;
}

}  // namespace lane_testing

#endif

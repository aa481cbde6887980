// Streams for the byte-lane unit tests: in-memory files, and an input that
// arrives in blocks of chosen sizes.  Each host has its own means for both
// (memfd and a packet socket on POSIX; a temporary file and a message-mode
// named pipe on Windows), with one face.
#ifndef LANE_STREAMS_HPP
#define LANE_STREAMS_HPP

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "io/console.hpp"
#include "io/input.hpp"
#include "io/output.hpp"

namespace lane_testing {

#ifdef _WIN32

inline kit::host::descriptor duplicate(HANDLE h)
{
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        throw std::runtime_error("DuplicateHandle");
    return reinterpret_cast<kit::host::descriptor>(copy);
}

// A file of its own, deleted with its last handle, that a stream can be
// attached to and read back.
class memory_file {
public:
    memory_file()
    {
        char dir[MAX_PATH + 1], name[MAX_PATH + 1];
        if (!GetTempPathA(sizeof dir, dir) || !GetTempFileNameA(dir, "lane", 0, name))
            throw std::runtime_error("GetTempFileNameA");
        path_ = name;
        h_ = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h_ == INVALID_HANDLE_VALUE)
            throw std::runtime_error("CreateFileA " + path_);
    }
    ~memory_file() { CloseHandle(h_); }
    memory_file(const memory_file &) = delete;
    memory_file &operator=(const memory_file &) = delete;

    // The stream gets a handle of its own, which it closes itself.
    template <class Stream>
    void attach(Stream &s, kit::stream_mode mode) const
    {
        if constexpr (std::is_same_v<Stream, kit::console>)
            s.attach(duplicate(h_));
        else
            s.attach(duplicate(h_), mode);
    }

    // Read through a handle of its own, which leaves the stream's place
    // alone.
    std::string contents() const
    {
        HANDLE r = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        std::string all;
        char piece[65536];
        DWORD n = 0;
        while (r != INVALID_HANDLE_VALUE && ReadFile(r, piece, sizeof piece, &n, nullptr) && n > 0)
            all.append(piece, n);
        if (r != INVALID_HANDLE_VALUE)
            CloseHandle(r);
        return all;
    }

private:
    std::string path_;
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// An input whose every read delivers exactly the next block: a pipe in
// message mode keeps the writer's boundaries, so block edges fall where a
// test wants them (at odd offsets, one byte long, ...).  Blocks are at most
// 64 KiB, the stream's read size.
class block_source {
public:
    explicit block_source(std::vector<std::string> blocks)
    {
        static int made = 0;
        const std::string name =
            "\\\\.\\pipe\\lane-blocks-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
        HANDLE writer = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_MESSAGE | PIPE_WAIT, 1,
                                         1 << 20, 0, 0, nullptr);
        if (writer == INVALID_HANDLE_VALUE)
            throw std::runtime_error("CreateNamedPipeA");
        // The reading end is connected before the writer starts.
        reader_ = CreateFileA(name.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
        DWORD mode = PIPE_READMODE_MESSAGE;
        if (reader_ == INVALID_HANDLE_VALUE || !SetNamedPipeHandleState(reader_, &mode, nullptr, nullptr)) {
            CloseHandle(writer);
            throw std::runtime_error("message pipe " + name);
        }
        writer_ = std::thread([writer, blocks = std::move(blocks)] {
            for (const std::string &b : blocks) {
                DWORD n = 0;
                if (!WriteFile(writer, b.data(), static_cast<DWORD>(b.size()), &n, nullptr))
                    break;
            }
            // Every block is taken before the end.
            FlushFileBuffers(writer);
            CloseHandle(writer);
        });
    }
    ~block_source()
    {
        rest();
        writer_.join();
        CloseHandle(reader_);
    }
    block_source(const block_source &) = delete;
    block_source &operator=(const block_source &) = delete;

    void attach(kit::input &s) const { s.attach(duplicate(reader_), kit::stream_mode::binary); }

    // What no read has taken yet.
    std::string rest()
    {
        std::string all;
        char piece[65536];
        DWORD n = 0;
        while (ReadFile(reader_, piece, sizeof piece, &n, nullptr) && n > 0)
            all.append(piece, n);
        return all;
    }

private:
    HANDLE reader_ = INVALID_HANDLE_VALUE;
    std::thread writer_;
};

#else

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
    template <class Stream>
    void attach(Stream &s, kit::stream_mode mode) const
    {
        if constexpr (std::is_same_v<Stream, kit::console>)
            s.attach(dup(fd_));
        else
            s.attach(dup(fd_), mode);
    }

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

    void attach(kit::input &s) const { s.attach(dup(reader_), kit::stream_mode::binary); }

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

#endif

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

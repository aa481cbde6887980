// What the fuzz targets share: input fed to a stream in reads of
// chosen sizes, files held in memory, and a check that stops the run loudly.
#ifndef KIT_FUZZ_SUPPORT_HPP
#define KIT_FUZZ_SUPPORT_HPP

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kit::fuzzing {

// A property that does not hold is a finding: libFuzzer keeps the input
// that made it fail.
[[noreturn]] inline void fail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(cond)                                     \
    do {                                                     \
        if (!(cond))                                         \
            ::kit::fuzzing::fail(#cond, __FILE__, __LINE__); \
    } while (0)

// An anonymous file holding bytes, at offset 0: a regular file that reads
// in whole fills and can be rewound, with nothing left on disk.
inline int memory_file(std::string_view bytes = {})
{
    int fd = memfd_create("kit-fuzz", MFD_CLOEXEC);
    if (fd < 0)
        fail("memfd_create", __FILE__, __LINE__);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            fail("write to memfd", __FILE__, __LINE__);
        done += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Everything a descriptor's file holds, read from offset 0.
inline std::string file_contents(int fd)
{
    std::string all;
    char buf[65536];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0)
            fail("pread", __FILE__, __LINE__);
        if (n == 0)
            return all;
        all.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
}

// Bytes that arrive in pieces of chosen sizes: a sequenced-packet socket
// hands one piece to each read(), however large the reader's buffer, so the
// fill boundaries are the ones the input chose and a run repeats exactly.
// A thread writes the pieces; whoever reads must close its descriptor
// before the feed goes away, so that a writer left waiting gives up.
class packet_feed {
public:
    // Pieces larger than max_piece are cut, and a piece of 0 bytes (which
    // a reader would take for the end) is never sent.
    packet_feed(std::string bytes, std::vector<std::size_t> sizes, std::size_t max_piece = 65535)
        : bytes_(std::move(bytes)), sizes_(std::move(sizes)), max_piece_(max_piece)
    {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
            fail("socketpair", __FILE__, __LINE__);
        reader_ = sv[0];
        writer_ = sv[1];
        thread_ = std::thread([this] { write_pieces(); });
    }
    ~packet_feed() { thread_.join(); }
    packet_feed(const packet_feed &) = delete;
    packet_feed &operator=(const packet_feed &) = delete;

    // The reading end, to be attached to a stream that then owns it.
    int reader() const { return reader_; }

private:
    void write_pieces()
    {
        std::size_t at = 0;
        std::size_t next = 0;
        while (at < bytes_.size()) {
            std::size_t n = next < sizes_.size() ? sizes_[next++] : max_piece_;
            n = std::min({n == 0 ? 1 : n, max_piece_, bytes_.size() - at});
            // The reader may stop early (a 0x1A, a lane that is not read to
            // its end) and close its end: then the rest is not wanted.
            if (send(writer_, bytes_.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
                break;
            at += n;
        }
        ::close(writer_);
    }

    std::string bytes_;
    std::vector<std::size_t> sizes_;
    std::size_t max_piece_;
    int reader_ = -1;
    int writer_ = -1;
    std::thread thread_;
};

// ---- the record decoders' harness ----

inline int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The pair at text[i], or -1 when it is not two hex digits or is cut off.
inline int pair_at(const std::string &text, std::size_t i)
{
    if (i + 1 >= text.size())
        return -1;
    const int high = hex_digit(text[i]);
    const int low = hex_digit(text[i + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

inline std::string hex_pair(unsigned byte, bool lower)
{
    const char *digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    return {digits[(byte >> 4) & 0xF], digits[byte & 0xF]};
}

// The bytes the first line of text takes as the stream reads lines: up to
// and with its LF, a CR LF counting as one of the 1023 bytes a line may
// have; a longer one in pieces of 1023.
inline std::size_t first_line_length(const std::string &text)
{
    constexpr std::size_t limit = 1023;
    const std::size_t lf = text.find('\n');
    if (lf != std::string::npos && (lf < limit || (lf == limit && text[lf - 1] == '\r')))
        return lf + 1;
    return std::min(text.size(), limit);
}

// A decoder run on text as the input's buffer holds it: an exactly sized
// copy, so that a read past it shows under AddressSanitizer.  decode is
// called as decode(text, size) and returns the bytes it took.
template <class Decode>
std::size_t decode_in_place(const std::string &text, Decode decode)
{
    std::unique_ptr<char[]> copy(new char[text.size()]);
    std::memcpy(copy.get(), text.data(), text.size());
    return decode(copy.get(), text.size());
}

}  // namespace kit::fuzzing

#endif

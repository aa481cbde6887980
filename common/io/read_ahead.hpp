// The fills of a large input read on a thread of their own, a few ahead of
// the run: the same reads of the same file, in order, so that the run takes
// each fill when it needs it, as it would have read it, and the kernel's
// share of reading no longer adds to its own.
//
// Only a regular file of more than 2 MiB is read ahead (a pipe or a
// terminal is read when the run asks, and no sooner), from a pass's second
// fill on, so that a small input never starts the thread.  A read that fails is the run's fault
// where its fill is taken, after every fill before it.
#ifndef KIT_READ_AHEAD_HPP
#define KIT_READ_AHEAD_HPP

#include <cstddef>
#include <memory>

#include "host/host_io.hpp"

namespace kit {

class read_ahead {
public:
    // Fills this many ahead of the one the run works on.
    static constexpr int fills_ahead = 6;

    read_ahead(const read_ahead &) = delete;
    read_ahead &operator=(const read_ahead &) = delete;
    ~read_ahead() { stop(); }

    // Starts reading fd ahead, each fill up to n bytes at offset `at` of a
    // buffer of `size`; null when the host starts no thread.
    static std::unique_ptr<read_ahead> start(host::descriptor fd, std::size_t size, std::size_t at, std::size_t n);

    // The next fill, as read_some() would have read it into buf at `at`:
    // buf is given the buffer that holds it, and the one it had goes back
    // to be read into.  Past the end or an error, no more is read.
    std::ptrdiff_t take(std::unique_ptr<unsigned char[]> &buf);

    // Waits for the reads in flight; the file's position is then past them.
    void stop();

    // One read asked of the reader thread; got and done are the thread's
    // until done.
    struct fill {
        std::unique_ptr<unsigned char[]> bytes;
        host::descriptor fd = host::no_descriptor;
        std::size_t at = 0;
        std::size_t n = 0;
        std::ptrdiff_t got = 0;
        bool done = true;
    };

private:
    read_ahead() = default;
    void ask(fill &f);

    fill fills_[fills_ahead];
    int next_ = 0;        // the fill the run takes next
    bool ended_ = false;  // a fill met the end or an error: none asked since
};

}  // namespace kit

#endif

// Full buffers of a run's temporary files written out on a thread of
// their own, while the run fills the next: the same writes, of the same
// bytes, in the order the run hands them over, so that each file gets
// exactly what the run would have written itself, and the kernel's share
// of a large run no longer adds to its own.
//
// What the run could see of it, it never does: every other write (a
// buffer's last part, a console's text, a write at an offset), every read
// back, every text and display waits for the writes handed over, and a
// write that failed is reported there, or as the run ends, before anything
// that came after it.  The thread starts at a run's first hand-over, past
// an output's first 4 MiB, so a small run never has one; at most a few
// buffers are in flight.
#ifndef KIT_WRITE_BEHIND_HPP
#define KIT_WRITE_BEHIND_HPP

#include <cstddef>
#include <memory>

#include "host/host_io.hpp"

namespace kit {

enum class hand_over { taken, refused, no_thread };

// Hands the first n bytes of buf, bound for fd, to the writer thread and
// gives buf a buffer of the same size to fill next.  refused: a write
// handed over earlier failed, which is now reported (data_faults.hpp) and
// buf left as it was; no_thread: the host had none, so the caller writes.
hand_over write_behind(host::descriptor fd, std::unique_ptr<unsigned char[]> &buf, std::size_t n,
                       std::size_t buffer_size);

// Waits until every write handed over is done; one that failed is reported
// now, once.  Costs a test of one pointer where no thread was started.
void settle_writes_behind();

}  // namespace kit

#endif

#include "io/read_ahead.hpp"

#include "io/worker_thread.hpp"

namespace kit {
namespace {

// The fills asked of every input together (laneknit reads up to 8).
constexpr int most_queued = 8 * read_ahead::fills_ahead;
// The thread, idle, is woken when this many fills are asked, or when the
// run waits for one: a wake-up costs about as much as a read.
constexpr int wake_batch = read_ahead::fills_ahead / 2;

struct reader_state : worker_sync {
    read_ahead::fill *queue[most_queued];
    int first = 0;
    int queued = 0;  // the one being read included
};

void read_fills(reader_state &r)
{
    std::unique_lock<std::mutex> held(r.lock);
    for (;;) {
        r.wait_for_work(held, [&r] { return r.queued > 0; });
        read_ahead::fill &f = *r.queue[r.first];
        held.unlock();
        const std::ptrdiff_t got = host::read_some(f.fd, f.bytes.get() + f.at, f.n);
        held.lock();
        f.got = got;
        f.done = true;
        r.first = (r.first + 1) % most_queued;
        --r.queued;
        if (r.run_waits)
            r.work_done.notify_one();
    }
}

using reader = worker_thread<reader_state, read_fills>;

}  // namespace

std::unique_ptr<read_ahead> read_ahead::start(host::descriptor fd, std::size_t size, std::size_t at, std::size_t n)
{
    if (!reader::needed())
        return nullptr;
    std::unique_ptr<read_ahead> ahead(new read_ahead);
    for (fill &f : ahead->fills_) {
        f.bytes = std::make_unique_for_overwrite<unsigned char[]>(size);
        f.fd = fd;
        f.at = at;
        f.n = n;
        ahead->ask(f);
    }
    return ahead;
}

void read_ahead::ask(fill &f)
{
    reader_state &r = *reader::started();
    std::unique_lock<std::mutex> held(r.lock);
    r.wait_for_thread(held, [&r] { return r.queued < most_queued; });
    f.done = false;
    r.queue[(r.first + r.queued) % most_queued] = &f;
    ++r.queued;
    if (r.thread_waits && r.queued >= wake_batch)
        r.work_came.notify_one();
}

std::ptrdiff_t read_ahead::take(std::unique_ptr<unsigned char[]> &buf)
{
    fill &f = fills_[next_];
    reader_state &r = *reader::started();
    {
        std::unique_lock<std::mutex> held(r.lock);
        r.wait_for_thread(held, [&f] { return f.done; });
    }
    next_ = (next_ + 1) % fills_ahead;
    const std::ptrdiff_t got = f.got;
    buf.swap(f.bytes);
    // The end, or an error, is met once: nothing past it is asked for.
    if (got <= 0)
        ended_ = true;
    if (!ended_)
        ask(f);
    return got;
}

void read_ahead::stop()
{
    reader_state *const r = reader::started();
    if (!r)
        return;
    std::unique_lock<std::mutex> held(r->lock);
    r->wait_for_thread(held, [this] {
        for (const fill &f : fills_)
            if (!f.done)
                return false;
        return true;
    });
}

}  // namespace kit

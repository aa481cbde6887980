#include "io/write_behind.hpp"

#include "io/data_faults.hpp"
#include "io/worker_thread.hpp"

namespace kit {
namespace {

// Enough to keep the thread busy across a slow write, few enough to keep a
// run's memory small and fixed.
constexpr int most_in_flight = 8;
// Each side sleeps until the other has done this many buffers (or has
// nothing more to do): a wake-up costs about as much as a write, so one
// each buffer would eat what the thread saves.
constexpr int wake_batch = 4;

struct write_job {
    host::descriptor fd;
    unsigned char *bytes;
    std::size_t n;
};

struct writer_state : worker_sync {
    write_job jobs[most_in_flight];
    int first = 0;
    int queued = 0;  // the one being written included: 0 means all done
    unsigned char *written[most_in_flight];  // buffers to fill again
    int spare = 0;
    int made = 0;  // buffers made here
    // A write failed: the ones after it are dropped, as the run would not
    // have made them, until the run is told.
    bool failed = false;
};

void write_jobs(writer_state &w)
{
    std::unique_lock<std::mutex> held(w.lock);
    for (;;) {
        w.wait_for_work(held, [&w] { return w.queued > 0; });
        const write_job job = w.jobs[w.first];
        const bool drop = w.failed;
        held.unlock();
        const bool ok = drop || host::write_all(job.fd, job.bytes, job.n, false) == host::write_outcome::done;
        held.lock();
        if (!ok)
            w.failed = true;
        w.first = (w.first + 1) % most_in_flight;
        --w.queued;
        w.written[w.spare++] = job.bytes;
        if (w.run_waits && (w.spare >= wake_batch || w.queued == 0 || w.failed))
            w.work_done.notify_one();
    }
}

using writer = worker_thread<writer_state, write_jobs>;

// Under the lock: the failure, if any, taken off for the caller to report.
bool take_failure(writer_state &w)
{
    const bool failed = w.failed;
    w.failed = false;
    return failed;
}

}  // namespace

hand_over write_behind(host::descriptor fd, std::unique_ptr<unsigned char[]> &buf, std::size_t n,
                       std::size_t buffer_size)
{
    writer_state *const started = writer::needed();
    if (!started)
        return hand_over::no_thread;
    writer_state &w = *started;
    bool failed = false;
    {
        std::unique_lock<std::mutex> held(w.lock);
        // A written buffer, else a new one while fewer than the most are
        // made, else a few written.  Each output holds one buffer, so the
        // spare and the queued ones are as many as were made: there is
        // room for the job too.
        if (w.spare == 0 && w.made == most_in_flight)
            w.wait_for_thread(held, [&w] { return w.failed || w.spare >= wake_batch || w.queued == 0; });
        failed = take_failure(w);
        if (!failed) {
            unsigned char *next = nullptr;
            if (w.spare > 0) {
                next = w.written[--w.spare];
            } else {
                next = new unsigned char[buffer_size];
                ++w.made;
            }
            w.jobs[(w.first + w.queued) % most_in_flight] = {fd, buf.release(), n};
            ++w.queued;
            buf.reset(next);
            if (w.thread_waits && w.queued >= wake_batch)
                w.work_came.notify_one();
        }
    }
    if (failed) {
        report_data_fault(data_fault::write);
        return hand_over::refused;
    }
    return hand_over::taken;
}

void settle_writes_behind()
{
    writer_state *const started = writer::started();
    if (!started)
        return;
    writer_state &w = *started;
    bool failed = false;
    {
        std::unique_lock<std::mutex> held(w.lock);
        w.wait_for_thread(held, [&w] { return w.queued == 0; });
        failed = take_failure(w);
    }
    if (failed)
        report_data_fault(data_fault::write);
}

}  // namespace kit

// A thread of the process for one kind of work (writing behind, reading
// ahead), and the state it shares with the run: made when the run first
// needs it and kept to the process's end, which comes by end_process()
// with the thread still waiting for work.  A forked child has no such
// thread: it makes its own, and leaves the parent's state, which the
// parent's thread may have held mid-way, as it is.
#ifndef KIT_WORKER_THREAD_HPP
#define KIT_WORKER_THREAD_HPP

#include <condition_variable>
#include <mutex>

#include "host/host_io.hpp"

namespace kit {

// What the run and its thread share besides the work: the lock, and who
// sleeps until the other has done something.  Each side wakes the other
// only where it sleeps, and only when what it waits for may be there.
struct worker_sync {
    std::mutex lock;
    std::condition_variable work_came;  // the thread sleeps on it
    std::condition_variable work_done;  // the run sleeps on it
    bool thread_waits = false;
    bool run_waits = false;

    // The thread, under the lock: sleeps until has_work().
    template <class Has>
    void wait_for_work(std::unique_lock<std::mutex> &held, Has has_work)
    {
        while (!has_work()) {
            thread_waits = true;
            work_came.wait(held);
            thread_waits = false;
        }
    }
    // The run, under the lock: sleeps until done(), the thread woken first
    // to work on what it was given.
    template <class Done>
    void wait_for_thread(std::unique_lock<std::mutex> &held, Done done)
    {
        if (done())
            return;
        if (thread_waits)
            work_came.notify_one();
        run_waits = true;
        while (!done())
            work_done.wait(held);
        run_waits = false;
    }
};

template <class State, void (*work)(State &)>
class worker_thread {
public:
    // The state, the thread started on it first; null where the host
    // starts no thread.
    static State *needed()
    {
        if (state_ || none_)
            return state_;
        state_ = new State;
        if (!host::start_thread([] { work(*state_); }, [] { state_ = nullptr; none_ = false; })) {
            delete state_;
            state_ = nullptr;
            none_ = true;
        }
        return state_;
    }
    // The state, where the thread was started.
    static State *started() { return state_; }

private:
    static inline State *state_ = nullptr;
    static inline bool none_ = false;
};

}  // namespace kit

#endif

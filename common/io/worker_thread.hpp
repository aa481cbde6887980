// A thread of the process for one kind of work (writing behind, reading
// ahead), and the state it shares with the run: made when the run first
// needs it and kept to the process's end, which comes by end_process()
// with the thread still waiting for work.  A forked child has no such
// thread: it makes its own, and leaves the parent's state, which the
// parent's thread may have held mid-way, as it is.
#ifndef KIT_WORKER_THREAD_HPP
#define KIT_WORKER_THREAD_HPP

#include "host_io.hpp"

namespace kit {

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

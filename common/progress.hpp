// The progress counter "\r\t\r%04lX" on standard error.
//
// Redirected, every display is written exactly.  On a terminal, where the
// counter is redrawn in place and only the last value can be seen, displays
// are drawn at most about 30 times a second; a value held back is drawn
// before any other text on standard error and before the process ends.
#ifndef KIT_PROGRESS_HPP
#define KIT_PROGRESS_HPP

#include <cstdint>

namespace kit {

void show_progress(std::int32_t count);
// Draws a held-back display now, if there is one.
void settle_progress();

// For tests: throttled as on a terminal, with a clock of the test's own
// (milliseconds).  Passing nullptr restores the normal choice.
void set_progress_clock_for_test(std::int64_t (*now_ms)());

}  // namespace kit

#endif

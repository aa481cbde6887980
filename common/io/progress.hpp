// The progress counter "\r\t\r%04lX" on standard error.
//
// It is drawn only when standard error is a terminal (a console on
// Windows), where it is redrawn in place and only the last value can be
// seen: at most about 30 times a second, always the latest value, and a
// value held back is drawn before any other text and before the process
// ends.  Redirected (a file, a pipe, the null device), no display is
// written at all: in a log the displays would only be noise.
#ifndef KIT_PROGRESS_HPP
#define KIT_PROGRESS_HPP

#include <cstdint>

namespace kit {

void show_progress(std::int32_t count);
// Draws a held-back display now, if there is one.
void settle_progress();


}  // namespace kit

#endif

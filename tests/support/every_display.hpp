// For the tests of the values a routine shows on the progress counter:
// every display drawn, wherever standard error goes.  The counter is
// throttled as on a terminal, with a clock that is a second on at every
// reading, so that each display is due.
#ifndef KIT_TEST_EVERY_DISPLAY_HPP
#define KIT_TEST_EVERY_DISPLAY_HPP

#include <cstdint>

#include "io/progress.hpp"
#include "io/progress_testing.hpp"

namespace kit::testing {

inline std::int64_t a_second_later()
{
    static std::int64_t now = 0;
    return now += 1000;
}

// Until the next set_progress_clock_for_test(nullptr).
inline void draw_every_display()
{
    kit::set_progress_clock_for_test(a_second_later);
}

}  // namespace kit::testing

#endif

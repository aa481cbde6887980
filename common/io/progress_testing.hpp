// The progress counter's hook for tests; the tools never include this.
#ifndef KIT_PROGRESS_TESTING_HPP
#define KIT_PROGRESS_TESTING_HPP

#include <cstdint>

namespace kit {

// Drawn on standard error wherever it goes, throttled as on a terminal,
// with a clock of the test's own (milliseconds).  Passing nullptr restores
// the normal choice.
void set_progress_clock_for_test(std::int64_t (*now_ms)());

}  // namespace kit

#endif

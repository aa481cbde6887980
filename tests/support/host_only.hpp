// Tests and table rows that apply on one host only.  Each has its
// counterpart on the other host; where a row is left out it says which
// host it is for, so that the skip shows in the test report.
#ifndef KIT_TEST_HOST_ONLY_HPP
#define KIT_TEST_HOST_ONLY_HPP

#include <gtest/gtest.h>

namespace kit::testing {

enum class on_host { every, posix, windows };

#ifdef _WIN32
inline constexpr on_host this_host = on_host::windows;
#else
inline constexpr on_host this_host = on_host::posix;
#endif

constexpr bool applies_here(on_host host)
{
    return host == on_host::every || host == this_host;
}

constexpr const char *host_name(on_host host)
{
    return host == on_host::posix ? "POSIX" : host == on_host::windows ? "Windows" : "every host";
}

}  // namespace kit::testing

// Skips the rest of the test where it does not apply.
#define KIT_ONLY_ON(host)                                                                       \
    if (!::kit::testing::applies_here(host))                                                    \
    GTEST_SKIP() << "only on " << ::kit::testing::host_name(host)

#endif

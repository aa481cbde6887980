// The coverage of a run in a forked child, taken over by the parent:
// libFuzzer counts only what its own process ran.  The product's _exit is
// wrapped (link with -Wl,--wrap=_exit) to copy the counters out as the
// child ends.  The linker's bounds of the counters get names of their own,
// set in assembly: the coverage pass declares the linker's names in the
// fuzz target's file itself, and a declaration here would take them from
// it.  Include it in one file of a target only: it defines the wrapper.
#ifndef KIT_FUZZ_CHILD_COVERAGE_HPP
#define KIT_FUZZ_CHILD_COVERAGE_HPP

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "fuzz_support.hpp"

__asm__(".set kit_fuzz_counters_begin, __start___sancov_cntrs\n"
        ".set kit_fuzz_counters_end, __stop___sancov_cntrs\n");
extern "C" unsigned char kit_fuzz_counters_begin[];
extern "C" unsigned char kit_fuzz_counters_end[];

namespace kit::fuzzing {

inline unsigned char *child_counters = nullptr;  // shared with every child
inline bool in_child = false;

inline std::size_t counters_size()
{
    return static_cast<std::size_t>(kit_fuzz_counters_end - kit_fuzz_counters_begin);
}

// Made once, before the first fork.
inline void share_child_counters()
{
    if (child_counters)
        return;
    void *shared = mmap(nullptr, counters_size(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    FUZZ_CHECK(shared != MAP_FAILED);
    child_counters = static_cast<unsigned char *>(shared);
}

// In the child, first: only its own run is counted.
inline void start_child_counters()
{
    in_child = true;
    std::memset(kit_fuzz_counters_begin, 0, counters_size());
}

// In the parent, once the child has ended.
inline void take_child_counters()
{
    for (std::size_t i = 0; i < counters_size(); ++i)
        kit_fuzz_counters_begin[i] = std::max(kit_fuzz_counters_begin[i], child_counters[i]);
}

}  // namespace kit::fuzzing

extern "C" [[noreturn]] void __real__exit(int status);
extern "C" [[noreturn]] void __wrap__exit(int status)
{
    if (kit::fuzzing::in_child)
        std::memcpy(kit::fuzzing::child_counters, kit_fuzz_counters_begin, kit::fuzzing::counters_size());
    __real__exit(status);
}

#endif

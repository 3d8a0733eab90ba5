// peak_memory.h - the peak memory of a child process, for tests that bound it
// (POSIX only).
//
//   SKIP_WHERE_PEAK_MEMORY_IS_NOT_THE_PROGRAMS();   // first, in the test
//   const pid_t pid = ::fork(); ...
//   const ChildPeak peak = WaitWithPeak(pid);
//   EXPECT_LT(peak.kib, 100 * 1024);
//
// Under AddressSanitizer a process keeps up to 256 MB of freed blocks in
// quarantine and maps shadow memory beside its own, so the figures of a
// sanitizer build are the sanitizer's, not the program's: a bound that holds
// in the plain build fails there depending on how the allocator happens to
// reuse blocks. Every test that bounds a peak starts with the skip above, so
// those bounds are checked in the plain build only.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace glintra::test_support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kPeakMemoryIsTheProgramsOwn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
inline constexpr bool kPeakMemoryIsTheProgramsOwn = false;
#else
inline constexpr bool kPeakMemoryIsTheProgramsOwn = true;
#endif
#else
inline constexpr bool kPeakMemoryIsTheProgramsOwn = true;
#endif

#define SKIP_WHERE_PEAK_MEMORY_IS_NOT_THE_PROGRAMS()                                        \
    do {                                                                                    \
        if (!::glintra::test_support::kPeakMemoryIsTheProgramsOwn)                          \
            GTEST_SKIP() << "a sanitizer build's peak memory is the sanitizer's own; this " \
                            "bound is checked in the plain build";                          \
    } while (0)

// How a child ended: its wait status and its peak resident memory in KiB
// (-1 when it could not be waited for).
struct ChildPeak {
    int status = 0;
    long kib = -1;
};

inline ChildPeak WaitWithPeak(pid_t pid) {
    ChildPeak peak;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &peak.status, 0, &usage) == pid) peak.kib = usage.ru_maxrss;
    return peak;
}

}  // namespace glintra::test_support

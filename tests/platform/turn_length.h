// The turn length the system gives the calling thread (sched_getattr's runtime for the time-sharing
// policies): the length it asked for, the system's own, or 0 where the kernel does not tell (before
// 6.12). glibc declares no wrapper for the call.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "platform/os/thread.h"

namespace test_scheduling {

inline long long ReadCurrentTurnLength()
{
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attributes{};
    if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0) return -1;
    return static_cast<long long>(attributes.runtime);
}

// Whether a thread runs in the short turns asked for, where the kernel tells turn lengths at all.
inline bool RunsInShortTurns(long long turn) { return turn == kShortTurnNanoseconds || turn == 0; }

}  // namespace test_scheduling

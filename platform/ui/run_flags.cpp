// The waits on the run flags: a thread sleeps on a condition that every store of a run flag signals
// while someone waits, so a hand-over costs no polling interval on either side.
#include "platform/ui/run_flags.h"

#include <condition_variable>
#include <mutex>

int g_RunFlagWaiters = 0;

namespace {

std::mutex s_WaitLock;
std::condition_variable s_FlagStored;

}  // namespace

void WakeRunFlagWaiters()
{
    // Taking the lock orders the wake after a waiter's test of its condition: a waiter that tested
    // before the store is asleep by the time the lock is free, and the wake reaches it.
    {
        std::lock_guard<std::mutex> guard(s_WaitLock);
    }
    s_FlagStored.notify_all();
}

void WaitForRunFlags(int (*done)())
{
    std::unique_lock<std::mutex> guard(s_WaitLock);
    __atomic_add_fetch(&g_RunFlagWaiters, 1, __ATOMIC_SEQ_CST);
    while (!done()) s_FlagStored.wait(guard);
    __atomic_sub_fetch(&g_RunFlagWaiters, 1, __ATOMIC_SEQ_CST);
}

// The threads that cut one tool position together: the program's pool of worker threads
// (platform/os/thread_pool.h) under the names the kernel uses.
#pragma once

#include "platform/os/thread_pool.h"

typedef PoolTaskProcedure CutTaskProcedure;

// RunPoolTasks: every task once, the spread ones in runs per worker, the rest in order after them.
// 0 when an allocation failed in a task.
inline int RunCutTasks(int taskCount, int spreadCount, int threads, CutTaskProcedure procedure, void* context)
{
    return RunPoolTasks(taskCount, spreadCount, threads, procedure, context);
}

// The number of workers RunCutTasks may use for a thread count setting (0: one per processor the
// process may run on; never more than those).
inline int ResolveCutThreadCount(int setting) { return ResolvePoolThreadCount(setting); }

// Wakes the pool's sleeping workers ahead of a sweep the caller is about to start.
inline void WakeCutThreads() { WakePoolThreads(); }

// Waits until *value reaches target, raised by another cutting thread that then calls
// WakeCutValueWaiters (see WaitPoolValueAtLeast).
inline void WaitCutValueAtLeast(const std::atomic<int>* value, int target, std::atomic<int>* sleepers)
{
    WaitPoolValueAtLeast(value, target, sleepers);
}
inline void WakeCutValueWaiters(const std::atomic<int>* value, const std::atomic<int>* sleepers)
{
    WakePoolValueWaiters(value, sleepers);
}

// Ends the pool's threads (a later RunCutTasks starts them again).
inline void StopCutThreads() { StopPoolThreads(); }

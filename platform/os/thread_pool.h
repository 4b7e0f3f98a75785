// The program's pool of worker threads: the caller hands out a list of tasks and takes part as
// worker 0; the other workers wait between rounds (spinning briefly, then asleep) and are ended on
// request or at exit. The cutting kernel cuts its positions on it, the work creation fills its rays
// on it. One round runs at a time: a caller that finds a round open (another thread's, or its own
// from inside a task) runs its tasks alone on its own thread. The only locks are those of the
// start handshake. A task that meets a failed allocation ends there: nothing is thrown past a task,
// and the round tells its caller (result 0), who gives up what the round was for.
#pragma once

#include <atomic>
#include <cstdint>

typedef void (*PoolTaskProcedure)(int taskIndex, int worker, void* context);

// Runs procedure(task, worker, context) once for every task in 0 .. taskCount-1 on at most
// `threads` workers (worker 0 is the caller; the rest are the pool's threads, started when first
// needed) and returns when all have run. Each task runs on one worker; which one is not fixed.
// The tasks below spreadCount are dealt out in runs of consecutive tasks, one run per worker, so
// that a worker meets much the same tasks (and their data) round after round; a worker done with
// its run helps with the others'. The tasks from spreadCount on are drawn in their order once every
// spread task is drawn. On one worker the tasks run in their order.
// Returns 1 when every task ran to its end, 0 when an allocation failed in one (std::bad_alloc or
// another exception left the task, which ended there; the other tasks still ran).
int RunPoolTasks(int taskCount, int spreadCount, int threads, PoolTaskProcedure procedure, void* context);

// The rounds handed to the pool's threads so far (a round its caller runs alone is not counted).
uint64_t CountPoolRoundsOffered();

// Wakes the pool's sleeping workers ahead of a round the caller is about to open (they spin ready
// for a while, then sleep again); nothing when the pool is busy or none sleeps.
void WakePoolThreads();

// The number of workers for a thread count setting: the setting (0: one per processor the process
// may run on), never more than the processors the process may run on, at least 1.
int ResolvePoolThreadCount(int setting);

// The thread count setting of the program's parallel work outside the cutting kernel (the work
// creation's fill): 0 one worker per usable processor, else that many (see ResolvePoolThreadCount).
// Written by whoever sets the cutting threads; read by the thread that starts the work.
void SetPoolThreadSetting(int setting);
int GetPoolThreadSetting();

// Runs procedure(begin, end, context) over index ranges that together cover 0 .. count-1 once,
// each range at least `grain` indices long (but the last), on up to `threads` workers. Ranges are
// consecutive and dealt out as the spread tasks of RunPoolTasks; on one worker they run in order.
// 1, or 0 when an allocation failed in a range (as RunPoolTasks).
typedef void (*PoolRangeProcedure)(int64_t begin, int64_t end, void* context);
int RunPoolRanges(int64_t count, int64_t grain, int threads, PoolRangeProcedure procedure, void* context);

// RunPoolRanges with a callable f(begin, end).
template <class Function>
int RunPoolRangesWith(int64_t count, int64_t grain, int threads, Function& function)
{
    return RunPoolRanges(
        count, grain, threads,
        [](int64_t begin, int64_t end, void* context) { (*static_cast<Function*>(context))(begin, end); }, &function);
}

// Waits until *value is at least target, where another thread raises it and then calls
// WakePoolValueWaiters with the same sleepers count. The waiting thread spins for a short while (a
// tenth of a millisecond while the pool's rounds get their processors, much less while other programs
// keep them off), then sleeps, counted in *sleepers, until the raising thread wakes it. A thread that
// gives its processor away for a fixed while instead (a yield, a short sleep) waits, on a machine
// busy with other programs, for the whole time slice of another program before it runs again; one
// woken when its wait is over is let back on its processor at once.
void WaitPoolValueAtLeast(const std::atomic<int>* value, int target, std::atomic<int>* sleepers);
// Wakes the threads sleeping on *value after the calling thread raised it (a call to the system
// only while *sleepers counts one).
void WakePoolValueWaiters(const std::atomic<int>* value, const std::atomic<int>* sleepers);

// Ends the pool's threads (a later round starts them again). Waits for a round another thread runs.
void StopPoolThreads();

// The program's pool of worker threads: the caller hands out a list of tasks and takes part as
// worker 0; the other workers wait between rounds (spinning briefly, then asleep) and are ended on
// request or at exit. The cutting kernel cuts its positions on it, the work creation fills its rays
// on it. One round runs at a time: a caller that finds a round open (another thread's, or its own
// from inside a task) runs its tasks alone on its own thread. The only locks are those of the
// start handshake. A task that meets a failed allocation ends there: nothing is thrown past a task,
// and the round tells its caller (result 0), who gives up what the round was for.
#pragma once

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

// A short pause for a thread that spins waiting on another (a processor hint where there is one),
// at its spin-th check: after a while it gives the processor to another thread ready to run there.
void PausePoolThread(int spin);

// Ends the pool's threads (a later round starts them again). Waits for a round another thread runs.
void StopPoolThreads();

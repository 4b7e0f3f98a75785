// The pool of worker threads. The caller opens a round (a number, the workers allowed, the tasks),
// wakes the workers and draws tasks itself; a worker that sees the round while it is open joins it
// and draws tasks too. When the tasks are gone the caller closes the round and waits only for the
// workers that joined, so a worker that the system has not scheduled in time costs nothing. Workers
// spin on the round counter for a short while before they sleep on a condition variable, so that
// rounds following each other closely (the cut positions) do not pay for a wake-up; a round opened
// while some sleep wakes them all at once, and a caller may wake them ahead of a round. A caller
// owns the pool from its round's start to its end (`s_Busy`, taken with acquire and given back
// with release): that is the hand-over of the pool's record between the threads that use it.
#include "platform/os/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/thread.h"

namespace {

const int kMaxPoolThreads = 64;
const int kSpinRounds = 2000;           // checks before a caller waiting for its workers only yields
const int kYieldEvery = 64;             // a waiting thread gives its processor away this often
// How long an idle worker spins on the round counter before it sleeps, how often it reads the clock
// meanwhile and how often it gives its processor away (on a machine busy with other programs a
// spinning worker would otherwise hold up the thread that prepares the next round).
const std::chrono::microseconds kSpinTime(1000);
const int kClockEvery = 64;
const int kIdleYieldEvery = 16;
const uint64_t kRoundClosed = 1u << 15;  // in `entry`: no worker may join any more
const uint64_t kJoinedMask = kRoundClosed - 1;

struct ThreadPool {
    std::vector<std::thread> threads;  // workers 1 .. size
    std::mutex mutex;
    std::condition_variable wake;
    // Round number x 256 + the workers allowed in it (worker indices below that take part).
    std::atomic<uint64_t> round{0};
    // Round number x 65536 + kRoundClosed once closed + the workers that joined it.
    std::atomic<uint64_t> entry{0};
    std::atomic<int> sleepers{0};
    std::atomic<uint64_t> alarm{0};  // raised to wake the sleepers ahead of a round
    std::atomic<bool> quit{false};
    // The current round, written by the caller before it opens the round; stable until every
    // worker that joined has finished.
    int taskCount = 0;
    int runCount = 0;  // runs of spread tasks: one per worker allowed
    PoolTaskProcedure procedure = nullptr;
    void* context = nullptr;
    // The spread tasks in runs of consecutive tasks, each with the next task to draw (on its own
    // cache line: its worker draws from it while the others work on theirs).
    struct alignas(64) TaskRun {
        std::atomic<int> next{0};
        int end = 0;
    };
    TaskRun runs[kMaxPoolThreads];
    alignas(64) std::atomic<int> nextTask{0};  // the tasks after the spread ones
    alignas(64) std::atomic<int> finishedWorkers{0};
};

ThreadPool* s_Pool = nullptr;    // owned by the holder of s_Busy
bool s_ExitHandlerSet = false;   // owned by the holder of s_Busy
std::atomic<bool> s_Busy{false};  // a caller runs a round (or stops the pool)
std::atomic<int> s_ThreadSetting{0};

// Takes the pool for the calling thread; false when another round holds it.
bool TryTakePool()
{
    bool expected = false;
    return s_Busy.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

void GivePoolBack()
{
    s_Busy.store(false, std::memory_order_release);
}

void StopPoolHeld();

// A pause while spinning; now and then the processor is given to another thread ready to run
// there, so that on a busy machine a worker holding a task is not kept waiting by those waiting
// for it.
void PauseInSpin(int spin);

inline void PauseBriefly()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

void PauseInSpin(int spin)
{
    if (spin % kYieldEvery == kYieldEvery - 1)
        std::this_thread::yield();
    else
        PauseBriefly();
}

// A worker draws from its own run first, then from the others' in turn (a run once found empty
// stays empty), then the tasks after the spread ones.
void RunRoundTasks(ThreadPool* pool, int worker)
{
    const int runCount = pool->runCount;
    for (int i = 0; i < runCount; i++) {
        ThreadPool::TaskRun& run = pool->runs[(worker + i) % runCount];
        for (;;) {
            const int task = run.next.fetch_add(1);
            if (task >= run.end) break;
            pool->procedure(task, worker, pool->context);
        }
    }
    for (;;) {
        const int task = pool->nextTask.fetch_add(1);
        if (task >= pool->taskCount) return;
        pool->procedure(task, worker, pool->context);
    }
}

// Waits until the round value differs from seen or the pool quits; returns the new value. The
// worker spins for a while (rounds follow each other within a fraction of that while the program
// cuts), then sleeps until a round opens or the caller wakes the pool ahead of one.
uint64_t WaitForRound(ThreadPool* pool, uint64_t seen)
{
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        for (int spin = 1;; spin++) {
            const uint64_t round = pool->round.load();
            if (round != seen || pool->quit.load()) return round;
            if (spin % kIdleYieldEvery == 0) std::this_thread::yield();
            else PauseBriefly();
            if (spin % kClockEvery == 0 && std::chrono::steady_clock::now() - start > kSpinTime) break;
        }
        std::unique_lock<std::mutex> lock(pool->mutex);
        const uint64_t alarm = pool->alarm.load();
        pool->sleepers.fetch_add(1);
        pool->wake.wait(lock, [&] {
            return pool->round.load() != seen || pool->quit.load() || pool->alarm.load() != alarm;
        });
        pool->sleepers.fetch_sub(1);
    }
}

// Joins round number `number` while it is open. Returns true when joined.
bool JoinRound(ThreadPool* pool, uint64_t number)
{
    uint64_t entry = pool->entry.load();
    while ((entry >> 16) == number && !(entry & kRoundClosed)) {
        if (pool->entry.compare_exchange_weak(entry, entry + 1)) return true;
    }
    return false;
}

// Wakes every sleeping worker, if any (one call: a chain of wake-ups from worker to worker would
// make the last one start a round long after the first).
void WakeSleepers(ThreadPool* pool)
{
    if (pool->sleepers.load() <= 0) return;
    { std::lock_guard<std::mutex> lock(pool->mutex); }
    pool->wake.notify_all();
}

void RunWorker(ThreadPool* pool, int worker)
{
    uint64_t seen = 0;
    for (;;) {
        seen = WaitForRound(pool, seen);
        if (pool->quit.load()) return;
        if (worker >= int(seen & 255) || !JoinRound(pool, seen >> 8)) continue;
        RunRoundTasks(pool, worker);
        pool->finishedWorkers.fetch_add(1);
    }
}

void StopPoolAtExit()
{
    StopPoolThreads();
}

// The pool with at least `workers` workers (the caller included), or null when no thread starts.
ThreadPool* ProvidePool(int workers)
{
    if (s_Pool && int(s_Pool->threads.size()) + 1 >= workers) return s_Pool;
    StopPoolHeld();
    if (!s_ExitHandlerSet) {
        std::atexit(StopPoolAtExit);
        s_ExitHandlerSet = true;
    }
    ThreadPool* pool = new ThreadPool;
    try {
        for (int w = 1; w < workers; w++) pool->threads.emplace_back(RunWorker, pool, w);
    } catch (...) {
        // Fewer threads than asked: the pool works with those it has.
    }
    s_Pool = pool;
    return pool;
}

// Ends the threads of the pool; the caller holds s_Busy.
void StopPoolHeld()
{
    ThreadPool* pool = s_Pool;
    if (!pool) return;
    s_Pool = nullptr;
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->quit.store(true);
    }
    pool->wake.notify_all();
    for (std::thread& thread : pool->threads) thread.join();
    delete pool;
}

// The tasks of a round run one after the other on the calling thread.
void RunTasksHere(int taskCount, PoolTaskProcedure procedure, void* context)
{
    for (int task = 0; task < taskCount; task++) procedure(task, 0, context);
}

}  // namespace

void PausePoolThread(int spin)
{
    PauseInSpin(spin);
}

int ResolvePoolThreadCount(int setting)
{
    const int usable = GetUsableProcessorCount();
    int count = setting > 0 && setting < usable ? setting : usable;
    if (count < 1) count = 1;
    return count > kMaxPoolThreads ? kMaxPoolThreads : count;
}

void SetPoolThreadSetting(int setting)
{
    s_ThreadSetting.store(setting > 0 ? setting : 0);
}

int GetPoolThreadSetting()
{
    return s_ThreadSetting.load();
}

void RunPoolTasks(int taskCount, int spreadCount, int threads, PoolTaskProcedure procedure, void* context)
{
    if (taskCount <= 0) return;
    spreadCount = std::min(std::max(spreadCount, 0), taskCount);
    if (threads > taskCount) threads = taskCount;
    if (threads <= 1 || !TryTakePool()) {
        RunTasksHere(taskCount, procedure, context);
        return;
    }
    ThreadPool* pool = ProvidePool(threads);
    if (!pool || pool->threads.empty()) {
        GivePoolBack();
        RunTasksHere(taskCount, procedure, context);
        return;
    }
    const int workers = std::min(threads, int(pool->threads.size()) + 1);
    pool->taskCount = taskCount;
    pool->procedure = procedure;
    pool->context = context;
    pool->runCount = workers;
    for (int w = 0; w < workers; w++) {
        pool->runs[w].next.store(int(int64_t(spreadCount) * w / workers));
        pool->runs[w].end = int(int64_t(spreadCount) * (w + 1) / workers);
    }
    pool->nextTask.store(spreadCount);
    pool->finishedWorkers.store(0);
    const uint64_t number = (pool->round.load() >> 8) + 1;
    pool->entry.store(number << 16);
    pool->round.store(number << 8 | uint64_t(workers));
    WakeSleepers(pool);
    RunRoundTasks(pool, 0);
    const int joined = int(pool->entry.fetch_or(kRoundClosed) & kJoinedMask);
    for (int spin = 0; pool->finishedWorkers.load() < joined; spin++) {
        if (spin < kSpinRounds) PauseInSpin(spin);
        else std::this_thread::yield();
    }
    GivePoolBack();
}

void WakePoolThreads()
{
    if (!TryTakePool()) return;
    ThreadPool* pool = s_Pool;
    if (pool && pool->sleepers.load() > 0) {
        pool->alarm.fetch_add(1);
        WakeSleepers(pool);
    }
    GivePoolBack();
}

void RunPoolRanges(int64_t count, int64_t grain, int threads, PoolRangeProcedure procedure, void* context)
{
    if (count <= 0) return;
    if (grain < 1) grain = 1;
    // Enough ranges for a worker that finishes early to help the others, none shorter than grain.
    const int64_t most = int64_t(std::max(threads, 1)) * 16;
    const int64_t ranges = std::max<int64_t>(1, std::min(count / grain, most));
    struct Ranges {
        int64_t count, ranges;
        PoolRangeProcedure procedure;
        void* context;
    } r{count, ranges, procedure, context};
    RunPoolTasks(int(ranges), int(ranges), threads,
                 [](int task, int, void* raw) {
                     const Ranges* r = static_cast<const Ranges*>(raw);
                     r->procedure(r->count * task / r->ranges, r->count * (task + 1) / r->ranges, r->context);
                 },
                 &r);
}

void StopPoolThreads()
{
    for (int spin = 0; !TryTakePool(); spin++) PauseInSpin(spin);
    StopPoolHeld();
    GivePoolBack();
}

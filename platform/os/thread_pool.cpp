// The pool of worker threads. The caller opens a round (a number, the workers allowed, the tasks),
// wakes the workers and draws tasks itself; a worker that sees the round while it is open joins it
// and draws tasks too. When the tasks are gone the caller closes the round and waits only for the
// workers that joined, so a worker that the system has not scheduled in time costs nothing. Workers
// spin on the round counter for a short while before they sleep on a condition variable, so that
// rounds following each other closely (the cut positions) do not pay for a wake-up; a round opened
// while some sleep wakes those it lets take part all at once, and a caller may wake them ahead of a
// round. A caller owns the pool from its round's start to its end (`s_Busy`, taken with acquire and
// given back with release): that is the hand-over of the pool's record between the threads that use
// it.
//
// On a machine busy with other programs a round waits for any worker the system takes off its
// processor in the middle of a task. Every worker still takes part: each gets its share of the
// processors, and the fewer workers a run has, the smaller its share (fewer workers measured slower
// on such a machine, not faster). The workers take the program's normal scheduling in short turns
// (SetCurrentThreadNormalPriority), as the run's thread does: a round that wakes them must find them
// a processor at once, also where other programs compute without pause. The workers are not held
// to processors of their own: where other programs load only some processors, a worker held to a
// loaded one would hold every round it takes part in (measured slower there than left to the
// system). Waiting threads spin for a short while and then sleep until the thread they wait for
// wakes them (a thread that yields or sleeps for a fixed while on a busy machine waits a whole time
// slice of another program before it runs again; one woken is let back at once). Now and then a
// round is sampled: its workers measure the processor time they got against the time they were in
// it, and while they got much less the idle workers sleep at once. Which worker runs a task never changes a result.
#include "platform/os/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <time.h>
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/os/thread.h"

namespace {

const int kMaxPoolThreads = 64;
const int kSpinRounds = 2000;  // checks before a thread waiting for another only yields
// How long an idle worker spins on the round counter before it sleeps and how often it reads the
// clock meanwhile. While the last sampled round found the machine busy, an idle worker sleeps at
// once: its spinning would take the processor time other programs and the pool's own workers need.
const std::chrono::microseconds kSpinTime(100);
const int kClockEvery = 64;
const uint64_t kRoundClosed = 1u << 15;  // in `entry`: no worker may join any more
const uint64_t kJoinedMask = kRoundClosed - 1;
// The share of processor time below which a sampled round's workers count as held up by other
// programs, one round in how many is sampled, and the time in a round below which a sample says
// nothing.
const double kHeldUpShare = 0.75;
const uint64_t kSampleEvery = 8;
const int64_t kLeastSampleNanoseconds = 20000;

struct ThreadPool {
    std::vector<std::thread> threads;  // workers 1 .. size
    std::mutex mutex;
    // Round number x 256 + the workers allowed in it (worker indices below that take part).
    std::atomic<uint64_t> round{0};
    // Round number x 65536 + kRoundClosed once closed + the workers that joined it.
    std::atomic<uint64_t> entry{0};
    // Per worker, woken on its own: a round wakes only the workers it allows.
    struct alignas(64) Sleeper {
        std::condition_variable wake;
        std::atomic<bool> asleep{false};
    };
    Sleeper sleepers[kMaxPoolThreads];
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
    std::atomic<int> finishSleepers{0};  // the caller, while it sleeps waiting for finishedWorkers
    // A sampled round: set by the caller before it opens the round; each worker that joined adds
    // its processor time and its time in the round before it counts itself finished.
    bool sampling = false;
    std::atomic<int64_t> sampleProcessor{0}, sampleElapsed{0};
    // Set from the last sampled round: its workers got less than kHeldUpShare of their time (the
    // caller writes it, idle workers read it).
    std::atomic<bool> machineBusy{false};
    // Set by a worker whose task met a failed allocation in the current round; read by the caller
    // once the round is closed and every worker that joined has finished.
    alignas(64) std::atomic<int> taskFailed{0};
};

ThreadPool* s_Pool = nullptr;     // owned by the holder of s_Busy
bool s_ExitHandlerSet = false;    // owned by the holder of s_Busy
std::atomic<bool> s_Busy{false};  // a caller runs a round (or stops the pool)
std::atomic<int> s_ThreadSetting{0};
// The pool's finding that other programs keep its workers off their processors (as the pool's
// machineBusy), for threads waiting on a value outside the pool's record.
std::atomic<bool> s_MachineBusy{false};
alignas(64) std::atomic<uint64_t> s_RoundsOffered{0};  // rounds handed to the pool's threads (a line of its own)

// Takes the pool for the calling thread; false when another round holds it.
bool TryTakePool()
{
    bool expected = false;
    return s_Busy.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

void GivePoolBack() { s_Busy.store(false, std::memory_order_release); }

void StopPoolHeld();

// A pause while spinning: a processor hint where there is one.
inline void PauseBriefly()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The spin-th check of a thread waiting for another: a pause for the first kSpinRounds, then the
// processor given away (a long wait: the other thread was taken off its processor).
void PauseInSpin(int spin)
{
    if (spin < kSpinRounds)
        PauseBriefly();
    else
        std::this_thread::yield();
}

// Runs one task; 0 when it ended on an exception (a failed allocation: our code throws none), which
// goes no further than the task.
inline int RunOneTask(PoolTaskProcedure procedure, int task, int worker, void* context)
{
    try {
        procedure(task, worker, context);
    } catch (...) {
        return 0;
    }
    return 1;
}

// A worker draws from its own run first, then from the others' in turn (a run once found empty
// stays empty), then the tasks after the spread ones. A failed task is noted in the round.
void RunRoundTasks(ThreadPool* pool, int worker)
{
    const int runCount = pool->runCount;
    for (int i = 0; i < runCount; i++) {
        ThreadPool::TaskRun& run = pool->runs[(worker + i) % runCount];
        for (;;) {
            const int task = run.next.fetch_add(1);
            if (task >= run.end) break;
            if (!RunOneTask(pool->procedure, task, worker, pool->context)) pool->taskFailed.store(1);
        }
    }
    for (;;) {
        const int task = pool->nextTask.fetch_add(1);
        if (task >= pool->taskCount) return;
        if (!RunOneTask(pool->procedure, task, worker, pool->context)) pool->taskFailed.store(1);
    }
}

// The calling thread's processor time and the steady clock, in nanoseconds.
struct RoundTimes {
    int64_t processor, elapsed;
};

RoundTimes ReadRoundTimes()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return RoundTimes{int64_t(cpu.tv_sec) * 1000000000 + cpu.tv_nsec,
                      int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())};
}

// Adds the calling thread's times in the round since start to the round's sample.
void AddRoundSample(ThreadPool* pool, const RoundTimes& start)
{
    const RoundTimes end = ReadRoundTimes();
    pool->sampleProcessor.fetch_add(end.processor - start.processor, std::memory_order_relaxed);
    pool->sampleElapsed.fetch_add(end.elapsed - start.elapsed, std::memory_order_relaxed);
}

// Whether the machine is busy with other programs, after a sampled round.
void NoteSample(ThreadPool* pool)
{
    const int64_t elapsed = pool->sampleElapsed.load(std::memory_order_relaxed);
    if (elapsed < kLeastSampleNanoseconds) return;
    const double share = double(pool->sampleProcessor.load(std::memory_order_relaxed)) / double(elapsed);
    pool->machineBusy.store(share < kHeldUpShare, std::memory_order_relaxed);
    s_MachineBusy.store(share < kHeldUpShare, std::memory_order_relaxed);
}

// Whether round value r lets worker take part.
inline bool Admits(uint64_t r, int worker) { return worker < int(r & 255); }

// Waits until the round value differs from seen or the pool quits; returns the new value. A worker
// the round seen let take part spins for a while (rounds follow each other within a fraction of
// that while the program cuts), then sleeps until a round opens that lets it take part or the
// caller wakes the pool ahead of one; a worker the round seen left out sleeps at once (spinning,
// it would take processor time from those taking part).
uint64_t WaitForRound(ThreadPool* pool, int worker, uint64_t seen)
{
    for (bool spinFirst = Admits(seen, worker) && !pool->machineBusy.load(std::memory_order_relaxed);;
         spinFirst = !pool->machineBusy.load(std::memory_order_relaxed)) {
        if (spinFirst) {
            const auto start = std::chrono::steady_clock::now();
            for (int spin = 1;; spin++) {
                const uint64_t round = pool->round.load();
                if (round != seen || pool->quit.load()) return round;
                PauseBriefly();
                if (spin % kClockEvery == 0 && std::chrono::steady_clock::now() - start > kSpinTime) break;
            }
        }
        ThreadPool::Sleeper& sleeper = pool->sleepers[worker];
        std::unique_lock<std::mutex> lock(pool->mutex);
        const uint64_t alarm = pool->alarm.load();
        sleeper.asleep.store(true);
        sleeper.wake.wait(lock, [&] {
            const uint64_t round = pool->round.load();
            return (round != seen && Admits(round, worker)) || pool->quit.load() || pool->alarm.load() != alarm;
        });
        sleeper.asleep.store(false);
        const uint64_t round = pool->round.load();
        if (round != seen || pool->quit.load()) return round;
        // Woken ahead of a round: spins for it.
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

// Wakes the sleeping workers among 1 .. workers - 1 (all at once: a chain of wake-ups from worker to
// worker would make the last one start a round long after the first). A worker about to sleep
// checks the round and the alarm holding the mutex, so taking it once before the wake-ups makes
// sure none of them is lost.
void WakeSleepers(ThreadPool* pool, int workers)
{
    workers = std::min(workers, int(pool->threads.size()) + 1);
    bool locked = false;
    for (int w = 1; w < workers; w++) {
        if (!pool->sleepers[w].asleep.load()) continue;
        if (!locked) {
            std::lock_guard<std::mutex> lock(pool->mutex);
            locked = true;
        }
        pool->sleepers[w].wake.notify_one();
    }
}

void RunWorker(ThreadPool* pool, int worker)
{
    SetCurrentThreadNormalPriority();
    uint64_t seen = 0;
    for (;;) {
        seen = WaitForRound(pool, worker, seen);
        if (pool->quit.load()) return;
        if (worker >= int(seen & 255) || !JoinRound(pool, seen >> 8)) continue;
        const bool sampling = pool->sampling;
        const RoundTimes start = sampling ? ReadRoundTimes() : RoundTimes{};
        RunRoundTasks(pool, worker);
        if (sampling) AddRoundSample(pool, start);
        pool->finishedWorkers.fetch_add(1);
        WakePoolValueWaiters(&pool->finishedWorkers, &pool->finishSleepers);
    }
}

void StopPoolAtExit() { StopPoolThreads(); }

// The pool with at least `workers` workers (the caller included), or null when no thread starts.
ThreadPool* ProvidePool(int workers)
{
    if (s_Pool && int(s_Pool->threads.size()) + 1 >= workers) return s_Pool;
    StopPoolHeld();
    if (!s_ExitHandlerSet) {
        std::atexit(StopPoolAtExit);
        s_ExitHandlerSet = true;
    }
    ThreadPool* pool = new (std::nothrow) ThreadPool;
    if (!pool) return nullptr;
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
    for (ThreadPool::Sleeper& sleeper : pool->sleepers) sleeper.wake.notify_all();
    for (std::thread& thread : pool->threads) thread.join();
    delete pool;
}

// The tasks of a round run one after the other on the calling thread: 1, or 0 when one failed.
int RunTasksHere(int taskCount, PoolTaskProcedure procedure, void* context)
{
    int ran = 1;
    for (int task = 0; task < taskCount; task++)
        if (!RunOneTask(procedure, task, 0, context)) ran = 0;
    return ran;
}

}  // namespace

void WaitPoolValueAtLeast(const std::atomic<int>* value, int target, std::atomic<int>* sleepers)
{
    if (value->load(std::memory_order_acquire) >= target) return;
    // Spinning: for a while read from the clock now and then, or a few thousand checks on a busy machine.
    const bool busy = s_MachineBusy.load(std::memory_order_relaxed);
    const auto start = std::chrono::steady_clock::now();
    for (int spin = 1;; spin++) {
        if (value->load(std::memory_order_acquire) >= target) return;
        PauseBriefly();
        if (busy ? spin >= kSpinRounds
                 : spin % kClockEvery == 0 && std::chrono::steady_clock::now() - start > kSpinTime)
            break;
    }
    // Asleep: counted before the value is read again, so that the raising thread, which raises the
    // value before it reads the count, either sees the sleeper or the sleeper sees the new value.
    sleepers->fetch_add(1);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (;;) {
        const int seen = value->load(std::memory_order_acquire);
        if (seen >= target) break;
#if defined(__linux__)
        // Sleeps while the value is still `seen` (the system compares it before it sleeps).
        syscall(SYS_futex, reinterpret_cast<const int*>(value), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
#else
        std::this_thread::yield();
#endif
    }
    sleepers->fetch_sub(1);
}

void WakePoolValueWaiters(const std::atomic<int>* value, const std::atomic<int>* sleepers)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (sleepers->load(std::memory_order_relaxed) == 0) return;
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<const int*>(value), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
#else
    (void)value;
#endif
}

int ResolvePoolThreadCount(int setting)
{
    const int usable = GetUsableProcessorCount();
    int count = setting > 0 && setting < usable ? setting : usable;
    if (count < 1) count = 1;
    return count > kMaxPoolThreads ? kMaxPoolThreads : count;
}

void SetPoolThreadSetting(int setting) { s_ThreadSetting.store(setting > 0 ? setting : 0); }

int GetPoolThreadSetting() { return s_ThreadSetting.load(); }

int RunPoolTasks(int taskCount, int spreadCount, int threads, PoolTaskProcedure procedure, void* context)
{
    if (taskCount <= 0) return 1;
    spreadCount = std::min(std::max(spreadCount, 0), taskCount);
    if (threads > taskCount) threads = taskCount;
    if (threads <= 1 || !TryTakePool()) return RunTasksHere(taskCount, procedure, context);
    ThreadPool* pool = ProvidePool(threads);
    if (!pool || pool->threads.empty()) {
        GivePoolBack();
        return RunTasksHere(taskCount, procedure, context);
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
    pool->taskFailed.store(0);
    const uint64_t number = (pool->round.load() >> 8) + 1;
    pool->sampling = number % kSampleEvery == 0;
    pool->sampleProcessor.store(0, std::memory_order_relaxed);
    pool->sampleElapsed.store(0, std::memory_order_relaxed);
    s_RoundsOffered.fetch_add(1, std::memory_order_relaxed);
    pool->entry.store(number << 16);
    pool->round.store(number << 8 | uint64_t(workers));
    WakeSleepers(pool, workers);
    const RoundTimes start = pool->sampling ? ReadRoundTimes() : RoundTimes{};
    RunRoundTasks(pool, 0);
    if (pool->sampling) AddRoundSample(pool, start);
    const int joined = int(pool->entry.fetch_or(kRoundClosed) & kJoinedMask);
    WaitPoolValueAtLeast(&pool->finishedWorkers, joined, &pool->finishSleepers);
    if (pool->sampling) NoteSample(pool);
    const int ran = pool->taskFailed.load() ? 0 : 1;
    GivePoolBack();
    return ran;
}

uint64_t CountPoolRoundsOffered() { return s_RoundsOffered.load(std::memory_order_relaxed); }

void WakePoolThreads()
{
    if (!TryTakePool()) return;
    ThreadPool* pool = s_Pool;
    if (pool) {
        pool->alarm.fetch_add(1);
        WakeSleepers(pool, kMaxPoolThreads);
    }
    GivePoolBack();
}

int RunPoolRanges(int64_t count, int64_t grain, int threads, PoolRangeProcedure procedure, void* context)
{
    if (count <= 0) return 1;
    if (grain < 1) grain = 1;
    // Enough ranges for a worker that finishes early to help the others, none shorter than grain.
    const int64_t most = int64_t(std::max(threads, 1)) * 16;
    const int64_t ranges = std::max<int64_t>(1, std::min(count / grain, most));
    struct Ranges {
        int64_t count, ranges;
        PoolRangeProcedure procedure;
        void* context;
    } r{count, ranges, procedure, context};
    return RunPoolTasks(
        int(ranges), int(ranges), threads,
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

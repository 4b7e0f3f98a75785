// The pool of worker threads: every task of a round runs exactly once on a worker below the
// thread count, whatever the mix of spread and ordered tasks, and an ordered task starts only once
// every spread task has been drawn, so that it may wait for them to end (the kernel's sums do). Index
// ranges cover every index once; a round started inside a task or beside another thread's round runs
// alone on its caller; the workers of a caller of below-normal priority run with normal scheduling;
// the thread count follows the processors the process may run on. A task whose allocation fails ends alone: the round's other tasks run and the round says so.
// A thread waiting on a value sleeps until the thread that raises it wakes it.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/os/thread.h"
#include "platform/os/thread_pool.h"
#include "tests/platform/turn_length.h"
#include "tests/test_waits.h"

namespace {

struct Round {
    int taskCount;
    int spreadCount;
    int threads;
    std::vector<std::atomic<int>> runs;
    std::atomic<int> spreadDone{0};
    std::atomic<int> badWorker{0};
    std::atomic<int> waitedInVain{0};

    Round(int tasks, int spread, int threadCount)
        : taskCount(tasks), spreadCount(spread), threads(threadCount), runs(size_t(tasks))
    {
        for (std::atomic<int>& r : runs) r.store(0);
    }
};

void RunTask(int task, int worker, void* context)
{
    Round* round = static_cast<Round*>(context);
    if (worker < 0 || worker >= round->threads) round->badWorker.fetch_add(1);
    const int spread = std::min(std::max(round->spreadCount, 0), round->taskCount);
    if (task < spread) {
        // A little work, so that the workers overlap.
        volatile double x = 0.0;
        for (int k = 0; k < 200 * (task % 7 + 1); k++) x = x + 1.0;
        round->spreadDone.fetch_add(1);
    } else {
        // Waits for every spread task to end: a spread task not drawn yet would never end here.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(test_waits::kHangGuardMs);
        while (round->spreadDone.load() != spread) {
            if (std::chrono::steady_clock::now() > limit) {
                round->waitedInVain.fetch_add(1);
                break;
            }
            std::this_thread::yield();
        }
    }
    round->runs[size_t(task)].fetch_add(1);
}

TEST(ThreadPool, EveryTaskRunsOnceAndOrderedTasksFollowTheSpreadOnes)
{
    struct Case {
        int tasks, spread;
    };
    const Case cases[] = {{1, 1}, {1, 0}, {3, 3}, {7, 4}, {100, 97}, {257, 256}, {64, 0}, {50, 80}, {9, -1}};
    for (int threads : {1, 2, 3, 8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << threads << " threads, " << c.tasks << " tasks, " << c.spread << " spread");
            for (int repeat = 0; repeat < 20; repeat++) {
                Round round(c.tasks, c.spread, threads);
                RunPoolTasks(c.tasks, c.spread, threads, RunTask, &round);
                int wrong = 0;
                for (const std::atomic<int>& r : round.runs) wrong += r.load() != 1;
                ASSERT_EQ(wrong, 0);
                ASSERT_EQ(round.badWorker.load(), 0);
                ASSERT_EQ(round.waitedInVain.load(), 0);
            }
        }
    }
    StopPoolThreads();
}

TEST(ThreadPool, RangesCoverEveryIndexOnceAndAreNoShorterThanTheGrain)
{
    struct Case {
        int64_t count, grain;
        int threads;
    };
    const Case cases[] = {{1, 1, 4}, {10, 100, 8}, {1000, 7, 3}, {100000, 64, 8}, {12345, 1, 2}, {5000, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " indices, grain " << c.grain << ", " << c.threads);
        std::vector<std::atomic<int>> hits(size_t(c.count));
        std::atomic<int> shortRanges{0};
        auto fill = [&](int64_t begin, int64_t end) {
            if (end - begin < std::max<int64_t>(c.grain, 1) && end != c.count) shortRanges.fetch_add(1);
            for (int64_t i = begin; i < end; i++) hits[size_t(i)].fetch_add(1);
        };
        RunPoolRangesWith(c.count, c.grain, c.threads, fill);
        int wrong = 0;
        for (const std::atomic<int>& h : hits) wrong += h.load() != 1;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(shortRanges.load(), 0);
    }
    StopPoolThreads();
}

// Tasks whose allocations fail (one, several, the last one, every one; on the caller alone and on
// the pool, among spread and ordered tasks): nothing leaves the round, every other task runs once,
// and the round reports 0; the rounds after it run as before and report 1.
TEST(ThreadPool, ATaskWhoseAllocationFailsEndsAloneAndTheRoundSaysSo)
{
    struct Failing {
        int every, offset;
        std::vector<std::atomic<int>> runs;
    };
    const auto task = [](int t, int, void* context) {
        Failing* f = static_cast<Failing*>(context);
        if (f->every > 0 && t % f->every == f->offset) {
            if (t % 2) throw std::bad_alloc();
            std::vector<int>().reserve(size_t(-1) / 2);  // length_error: the library's other failure
        }
        f->runs[size_t(t)].fetch_add(1);
    };
    const struct {
        int tasks, spread, threads, every, offset;
    } cases[] = {{64, 64, 4, 64, 17}, {64, 32, 4, 5, 0}, {64, 48, 8, 64, 63},
                 {40, 40, 4, 1, 0},   {40, 20, 1, 7, 3}, {1, 1, 4, 1, 0}};
    for (const auto& c : cases) {
        Failing f{c.every, c.offset, std::vector<std::atomic<int>>(size_t(c.tasks))};
        EXPECT_EQ(RunPoolTasks(c.tasks, c.spread, c.threads, task, &f), 0) << c.tasks << " " << c.every;
        for (int t = 0; t < c.tasks; t++) EXPECT_EQ(f.runs[size_t(t)].load(), t % c.every == c.offset ? 0 : 1) << t;
        Failing clean{0, 0, std::vector<std::atomic<int>>(size_t(c.tasks))};
        EXPECT_EQ(RunPoolTasks(c.tasks, c.spread, c.threads, task, &clean), 1);
        for (const std::atomic<int>& r : clean.runs) EXPECT_EQ(r.load(), 1);
    }
    int covered = 0;
    auto failingRange = [&covered](int64_t begin, int64_t end) {
        if (begin <= 500 && 500 < end) throw std::bad_alloc();
        __atomic_add_fetch(&covered, int(end - begin), __ATOMIC_RELAXED);
    };
    EXPECT_EQ(RunPoolRangesWith(1000, 10, 4, failingRange), 0);
    EXPECT_GE(covered, 900);
    EXPECT_LT(covered, 1000);
    StopPoolThreads();
}

// A task that starts a round of its own, and two threads starting rounds at once: every round
// runs all its tasks (the later one alone on its caller) and none waits for the other.
TEST(ThreadPool, RoundsStartedInsideATaskOrBesideAnotherRoundRunAlone)
{
    struct Nested {
        std::atomic<int> inner{0};
        std::atomic<int> outer{0};
    } nested;
    RunPoolTasks(
        16, 16, 4,
        [](int, int, void* raw) {
            Nested* n = static_cast<Nested*>(raw);
            RunPoolTasks(
                8, 8, 4,
                [](int, int worker, void* raw) {
                    Nested* n = static_cast<Nested*>(raw);
                    if (worker == 0) n->inner.fetch_add(1);
                },
                n);
            n->outer.fetch_add(1);
        },
        &nested);
    EXPECT_EQ(nested.outer.load(), 16);
    EXPECT_EQ(nested.inner.load(), 16 * 8);

    std::atomic<int> ran[2] = {{0}, {0}};
    auto runMany = [&](int k) {
        for (int repeat = 0; repeat < 200; repeat++)
            RunPoolTasks(
                32, 32, 4, [](int, int, void* raw) { static_cast<std::atomic<int>*>(raw)->fetch_add(1); }, &ran[k]);
    };
    std::thread other(runMany, 1);
    runMany(0);
    other.join();
    EXPECT_EQ(ran[0].load(), 200 * 32);
    EXPECT_EQ(ran[1].load(), 200 * 32);
    StopPoolThreads();
}

namespace {

struct SchedulingSeen {
    std::atomic<int> callerPolicy{-1};
    std::atomic<long long> callerTurn{-1};
    std::atomic<int> workerTasks{0};
    std::atomic<int> workersNotNormal{0};
};

void RecordWorkerScheduling(int, int worker, void* context)
{
    SchedulingSeen* seen = static_cast<SchedulingSeen*>(context);
    if (worker > 0) {
        seen->workerTasks.fetch_add(1);
        if (sched_getscheduler(0) != SCHED_OTHER ||
            !test_scheduling::RunsInShortTurns(test_scheduling::ReadCurrentTurnLength()))
            seen->workersNotNormal.fetch_add(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

}  // namespace

// The run's thread (below normal) and the workers it starts take the normal scheduling in short
// turns, also when the thread that starts the pool runs batch scheduling (which the workers would
// inherit): a round's wake-up must take their processors at once on a machine busy with other
// programs.
TEST(ThreadPool, WorkersRunInShortTurnsOfTheNormalScheduling)
{
    StopPoolThreads();
    SchedulingSeen seen;
    const ThreadProcedure runRounds = [](void* context) {
        SchedulingSeen* seen = static_cast<SchedulingSeen*>(context);
        seen->callerPolicy = sched_getscheduler(0);
        seen->callerTurn = test_scheduling::ReadCurrentTurnLength();
        sched_param parameters{};
        sched_setscheduler(0, SCHED_BATCH, &parameters);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(test_waits::kHangGuardMs);
        while (seen->workerTasks.load() == 0 && std::chrono::steady_clock::now() < limit) {
            RunPoolTasks(32, 32, 4, RecordWorkerScheduling, context);
        }
        return 0;
    };
    ThreadHandle thread = StartThread(runRounds, &seen, 1);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(SetThreadBelowNormalPriority(thread), 1);
    ResumeThread(thread);
    ASSERT_EQ(JoinThread(thread, nullptr), 1);
    EXPECT_EQ(seen.callerPolicy.load(), SCHED_OTHER);
    EXPECT_TRUE(test_scheduling::RunsInShortTurns(seen.callerTurn.load())) << seen.callerTurn.load();
    EXPECT_GT(seen.workerTasks.load(), 0);
    EXPECT_EQ(seen.workersNotNormal.load(), 0);
    StopPoolThreads();
}

// Confined to two processors (as by `taskset -c 0,1`), the pool counts two workers, whatever the
// setting asks beyond that.
TEST(ThreadPool, ThreadCountFollowsTheProcessorsTheProcessMayRunOn)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    if (CPU_COUNT(&saved) < 2) GTEST_SKIP() << "the test process may run on one processor only";
    EXPECT_EQ(GetUsableProcessorCount(), CPU_COUNT(&saved));
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; cpu++)
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &two);
            taken++;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const int usable = GetUsableProcessorCount();
    const int automatic = ResolvePoolThreadCount(0);
    const int asked8 = ResolvePoolThreadCount(8);
    const int asked1 = ResolvePoolThreadCount(1);
    sched_setaffinity(0, sizeof saved, &saved);
    EXPECT_EQ(usable, 2);
    EXPECT_EQ(automatic, 2);
    EXPECT_EQ(asked8, 2);
    EXPECT_EQ(asked1, 1);
}

}  // namespace

namespace {

struct ValueWait {
    std::atomic<int> value{0};
    std::atomic<int> sleepers{0};
    std::atomic<int> returned{0};
};

}  // namespace

// A thread waiting for a value to reach 2 goes on waiting while it is 1 and sleeps (the count of
// sleepers says so); raised to 2, the value's wake ends the wait. A value already reached returns at once.
TEST(ThreadPool, AThreadWaitingOnAValueSleepsUntilTheRaiseThatReachesItWakesIt)
{
    ValueWait wait;
    const ThreadProcedure waitForTwo = [](void* context) {
        ValueWait* w = static_cast<ValueWait*>(context);
        WaitPoolValueAtLeast(&w->value, 2, &w->sleepers);
        w->returned.store(1);
        return 0;
    };
    ThreadHandle thread = StartThread(waitForTwo, &wait, 0);
    ASSERT_NE(thread, nullptr);
    wait.value.store(1);
    WakePoolValueWaiters(&wait.value, &wait.sleepers);
    ASSERT_TRUE(test_waits::WaitUntil([&] { return wait.sleepers.load() == 1; }));
    EXPECT_EQ(wait.returned.load(), 0);
    wait.value.store(2);
    WakePoolValueWaiters(&wait.value, &wait.sleepers);
    ASSERT_TRUE(test_waits::WaitUntil([&] { return wait.returned.load() == 1; }));
    ASSERT_EQ(JoinThread(thread, nullptr), 1);
    EXPECT_EQ(wait.sleepers.load(), 0);
    // Reached already: no sleep.
    WaitPoolValueAtLeast(&wait.value, 2, &wait.sleepers);
    EXPECT_EQ(wait.sleepers.load(), 0);
}

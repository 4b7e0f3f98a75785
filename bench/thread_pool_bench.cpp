// The pool's rounds as the cutting kernel runs them: a round of spread tasks followed by ordered
// tasks that wait for some of the spread ones to end (the kernel's sums wait for their family's
// cuts), on 1 to 8 workers. Each task does about a microsecond of work, so that what is measured is
// the round's hand-out, its waits and its end, not the work.
//
// BM_PoolRoundsBesideBusyPrograms: what a run made of rounds keeps of a machine busy with other
// programs. Every round is perfectly even (each worker's share is the same processor time, in 16
// tasks), and between rounds the caller works alone for a while, as the run thread checks one pass
// of sub-steps and reads the next. Beside one busy program per processor a fair scheduler gives
// every runnable thread half a processor; what the run keeps beyond that is lost at the ends of the
// rounds (a worker taken off its processor holds the round for the other program's turn) and in the
// caller's part alone.
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>

#include "bench/busy_programs.h"
#include "platform/os/clock.h"
#include "platform/os/thread.h"
#include "platform/os/thread_pool.h"

namespace {

constexpr int kSpreadTasks = 128;
constexpr int kWaitingTasks = 8;

struct BenchRound {
    std::atomic<int> done[kSpreadTasks] = {};
    std::atomic<int> sleepers{0};
    double sink = 0.0;
};

void RunBenchTask(int task, int, void* context)
{
    BenchRound* round = static_cast<BenchRound*>(context);
    if (task < kSpreadTasks) {
        volatile double x = 0.0;
        for (int k = 0; k < 300; k++) x = x + 1.0;
        round->done[task].store(1, std::memory_order_release);
        WakePoolValueWaiters(&round->done[task], &round->sleepers);
        return;
    }
    // Each waiting task waits for its share of the spread tasks in their order.
    const int part = task - kSpreadTasks;
    for (int k = kSpreadTasks * part / kWaitingTasks; k < kSpreadTasks * (part + 1) / kWaitingTasks; k++)
        WaitPoolValueAtLeast(&round->done[k], 1, &round->sleepers);
}

void BM_PoolRoundWithWaitingTasks(benchmark::State& state)
{
    const int threads = int(state.range(0));
    BenchRound round;
    for (auto _ : state) {
        for (std::atomic<int>& d : round.done) d.store(0, std::memory_order_relaxed);
        if (!RunPoolTasks(kSpreadTasks + kWaitingTasks, kSpreadTasks, threads, RunBenchTask, &round))
            state.SkipWithError("a task failed");
    }
    StopPoolThreads();
    state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

BENCHMARK(BM_PoolRoundWithWaitingTasks)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

namespace {

double ThreadProcessorSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Works until the calling thread has had `seconds` of processor time.
void WorkFor(double seconds)
{
    const double start = ThreadProcessorSeconds();
    volatile double x = 0.0;
    while (ThreadProcessorSeconds() - start < seconds)
        for (int k = 0; k < 100; k++) x = x + 1.0;
}

constexpr int kEvenTasksPerWorker = 16;

void RunEvenTask(int, int, void* context) { WorkFor(*static_cast<const double*>(context)); }

// Arguments: busy programs per processor, each worker's processor milliseconds per round, the
// caller's microseconds alone between rounds. The rounds together are 0.9 s of every worker's time.
void BM_PoolRoundsBesideBusyPrograms(benchmark::State& state)
{
    const int threads = ResolvePoolThreadCount(0);
    const double roundSeconds = 1e-3 * double(state.range(1));
    const double serialSeconds = 1e-6 * double(state.range(2));
    const int rounds = int(0.9 / roundSeconds);
    double taskSeconds = roundSeconds / kEvenTasksPerWorker;
    // The busy programs keep the system's own scheduling; the caller then takes the run thread's.
    BusyPrograms busy(int(state.range(0)) * GetUsableProcessorCount());
    SetCurrentThreadNormalPriority();
    const double processorAtStart = OwnProcessorSeconds();
    const double wallAtStart = 1e-3 * double(GetTickCountMs());
    for (auto _ : state) {
        for (int r = 0; r < rounds; r++) {
            if (!RunPoolTasks(threads * kEvenTasksPerWorker, threads * kEvenTasksPerWorker, threads, RunEvenTask,
                              &taskSeconds)) {
                state.SkipWithError("a task failed");
                break;
            }
            if (serialSeconds > 0.0) WorkFor(serialSeconds);
        }
    }
    const double wall = 1e-3 * double(GetTickCountMs()) - wallAtStart;
    state.counters["CPUs kept"] = wall > 0.0 ? (OwnProcessorSeconds() - processorAtStart) / wall : 0.0;
    state.counters["workers"] = threads;
    StopPoolThreads();
}

}  // namespace

BENCHMARK(BM_PoolRoundsBesideBusyPrograms)
    ->ArgNames({"busyPerCpu", "roundMs", "aloneUs"})
    ->ArgsProduct({{0, 1}, {3, 6}, {0, 1000}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

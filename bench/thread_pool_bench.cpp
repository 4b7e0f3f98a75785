// The pool's rounds as the cutting kernel runs them: a round of spread tasks followed by ordered
// tasks that wait for some of the spread ones to end (the kernel's sums wait for their family's
// cuts), on 1 to 8 workers. Each task does about a microsecond of work, so that what is measured is
// the round's hand-out, its waits and its end, not the work.
#include <benchmark/benchmark.h>

#include <atomic>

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

// The kernel's first build of the Z-rays' top summary (after any change of ray storage outside the
// kernel) over a box of 1700 x 2000 Z-rays, on 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/os/thread_pool.h"
#include "simulation/kernel/ray_summaries.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/work_creation.h"

namespace {

WorkModel* GetBenchWork()
{
    static WorkModel work{};
    if (work.nodeCountX == 0) {
        work.undoLevels = 1;
        const double box[6] = {0, 0, 0, 1699, 1999, 7};
        if (CreateBoxWorkIdentity(&work, box, 1.0) != 1) std::abort();
    }
    return &work;
}

void BM_BuildZTopSummary(benchmark::State& state)
{
    WorkModel* work = GetBenchWork();
    PublishDexelDirectionBlocks(work);
    const int before = GetPoolThreadSetting();
    SetPoolThreadSetting(int(state.range(0)));
    for (auto _ : state) {
        MarkDexelStorageChanged();  // the summary no longer holds: the next attach builds it
        AttachTopSummary(&g_DexelDirectionZ);
        benchmark::DoNotOptimize(g_RaySummaries.tops);
    }
    SetPoolThreadSetting(before);
    ReleaseRaySummaries();
    state.SetItemsProcessed(int64_t(state.iterations()) * work->familyZ.rayCount);
}

}  // namespace

BENCHMARK(BM_BuildZTopSummary)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

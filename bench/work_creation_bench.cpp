// Making the box work of the finishing benchmark's 167 x 208 x 7 stock at work pitch 0.05
// (3341 x 4161 x 141 nodes, 14.5 million rays) and 0.1, on 1, 2, 4 and 8 threads (the cutting
// thread count setting): the allocation and the fill of every ray, as the program makes the work
// before a run. The release of the previous work is not timed.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "simulation/kernel/cutting.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"

namespace {

void BM_CreateFinishingStock(benchmark::State& state)
{
    const double pitch = double(state.range(0)) / 1000.0;
    SetCuttingThreadCount(int(state.range(1)));
    const double box[6] = {0, 0, -7, 167, 208, 0};
    WorkModel work{};
    work.undoLevels = 1;
    double rays = 0.0;
    for (auto _ : state) {
        if (CreateBoxWorkIdentity(&work, box, pitch) != 1) {
            state.SkipWithError("box work not made");
            break;
        }
        state.PauseTiming();
        rays = double(work.rayCountX) + double(work.rayCountY) + double(work.rayCountZ);
        DestroyWorkModel(&work);
        work.undoLevels = 1;
        state.ResumeTiming();
    }
    state.counters["rays"] = rays;
    SetCuttingThreadCount(0);
}

}  // namespace

// Arguments: work pitch in micrometres, threads.
BENCHMARK(BM_CreateFinishingStock)
    ->ArgsProduct({{50, 100}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

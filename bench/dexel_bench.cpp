// Cost of the dexel interval subtraction: per call on short and long rays, and a ball's
// footprint cut from a family of 1000 x 1000 Z-rays through the rays' own slots.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "work_model/dexel/dexel_intervals.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/work_model.h"

namespace {

const uint8_t kPair[2] = {0x10, 0x20};
const int32_t kTags[2] = {1, 2};
const double kOrigin[1] = {0.0};

// Per call: `batch` copies of one ray, each cut once; the copies are restored outside the timing.
void RunSubtractBatch(benchmark::State& state, const std::vector<double>& ray, double a, double b)
{
    const int batch = 1024;
    // Each copy gets two ends more than the ray, because a cut inside an interval splits it: in
    // the split case [0, 50] less [20, 30] leaves [0, 20] and [30, 50], which is four ends.
    const int stride = int(ray.size()) + 2;
    std::vector<double> ends(size_t(batch) * stride);
    std::vector<uint8_t> attributes(ends.size(), 0);
    std::vector<int32_t> values(ends.size(), 0);
    std::vector<int> counts(batch);
    // The removed pieces of every call are written over this one shared buffer, so its size covers
    // the most ends a ray can hold.
    static double pieces[2 * DEXEL_MAX_ENDS];
    double volume = 0.0;
    for (auto _ : state) {
        // Refilling the copies is paused out of the timing, so only the subtractions are counted.
        state.PauseTiming();
        for (int r = 0; r < batch; r++) {
            std::memcpy(&ends[size_t(r) * stride], ray.data(), ray.size() * sizeof(double));
            // Each count is reset along with its ends, because the subtraction rewrites the count
            // through its pointer.
            counts[r] = int(ray.size());
        }
        state.ResumeTiming();
        for (int r = 0; r < batch; r++) {
            int removed;
            const size_t base = size_t(r) * stride;
            // The pitch 0.1, the one-coordinate origin and the cell area 0.01 fill the places that
            // the footprint case fills from the work's grid.
            SubtractDexelIntervalWithVolume(&ends[base], &attributes[base], &values[base], &counts[r], 0.1, kOrigin,
                                            0.01, &volume, pieces, &removed, a, b, kPair, kTags);
        }
        benchmark::DoNotOptimize(volume);
    }
    // An item is one subtraction call: 1024 per iteration.
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_SubtractShortRaySplit(benchmark::State& state) { RunSubtractBatch(state, {0.0, 50.0}, 20.0, 30.0); }

// The cut [45, 60] reaches past the top, so [0, 50] is trimmed to [0, 45] with no new ends.
void BM_SubtractShortRayTrim(benchmark::State& state) { RunSubtractBatch(state, {0.0, 50.0}, 45.0, 60.0); }

// The cut falls 0.02 below the top of [0, 49.95], so any split leaves a piece 0.02 long above it.
void BM_SubtractShortRaySliver(benchmark::State& state) { RunSubtractBatch(state, {0.0, 49.95}, 49.91, 49.93); }

// A ray of n ends (n / 2 intervals); the cut hits the last interval after scanning the others.
std::vector<double> MakeLongRay(int n)
{
    std::vector<double> ray(static_cast<size_t>(n));
    // Ends 0, 1, ..., n - 1 make the intervals [0, 1], [2, 3] and so on; for n = 8 the last
    // interval is [6, 7].
    for (int i = 0; i < n; i++) ray[size_t(i)] = i;
    return ray;
}

void BM_SubtractLongRayLastInterval(benchmark::State& state)
{
    const int n = int(state.range(0));
    // For n = 8 the cut [6.25, 6.75] lies inside [6, 7] and splits it.
    RunSubtractBatch(state, MakeLongRay(n), n - 1.75, n - 1.25);
}

void BM_SubtractLongRayAcrossAll(benchmark::State& state)
{
    const int n = int(state.range(0));
    // For n = 8 the cut [0.5, 6.5] trims [0, 1] to [0, 0.5], removes [2, 3] and [4, 5] and trims
    // [6, 7] to [6.5, 7], so the ends fall from 8 to 4.
    RunSubtractBatch(state, MakeLongRay(n), 0.5, n - 1.5);
}

// A D10 ball at pitch 0.1 (about 7,850 rays) cut from 1000 x 1000 Z-rays [0, 10] in their slots,
// with the display blocks of the removed pieces marked, as the cutting kernel does per stamp.
void BM_BallFootprintOnZRays(benchmark::State& state)
{
    WorkModel work{};
    work.nodeCountX = 1000;
    work.nodeCountY = 1000;
    work.nodeCountZ = 101;
    work.pitch = 0.1;
    // The grid is set up before the arrays are allocated; a failure at either step skips the case.
    if (SetUpWorkGrid(&work) != 1) return state.SkipWithError("grid");
    work.undoLevels = 1;
    if (AllocateWorkModelArrays(&work) != 1) return state.SkipWithError("memory");
    DexelFamily& f = work.familyZ;
    const double full[2] = {0.0, 10.0};
    const uint8_t zeroAttributes[2] = {0, 0};
    const int32_t zeroValues[2] = {0, 0};
    for (int d = 0; d < f.rayCount; d++)
        StoreDexel(d, f.capacity, f.counts, f.ends, f.attributes, f.values, full, zeroAttributes, zeroValues, 2);
    // On the axis the half height is 5, so the cut [3, 13] trims the ray to [0, 3]. Near the rim,
    // with a half height of 1, the cut [7, 9] splits the ray into [0, 7] and [9, 10].
    const double radius = 5.0, centre[3] = {50.0, 50.0, 8.0};
    // The bounds span about nodes 450 to 550; the strict radius test below keeps only the nodes
    // inside the ball.
    const int low = int(std::floor((centre[0] - radius) / work.pitch));
    const int high = int(std::ceil((centre[0] + radius) / work.pitch));
    std::vector<int> rays;
    std::vector<double> halfHeights;
    for (int j = low; j <= high; j++) {
        for (int i = low; i <= high; i++) {
            const double dx = work.coordinatesX[i] - centre[0], dy = work.coordinatesY[j] - centre[1];
            const double h2 = radius * radius - dx * dx - dy * dy;
            if (h2 <= 0.0) continue;
            // A ray is indexed as i + j * nodeCountX, which is decoded again in the timed loop.
            rays.push_back(i + j * work.nodeCountX);
            halfHeights.push_back(std::sqrt(h2));
        }
    }
    double pieces[16];
    for (auto _ : state) {
        state.PauseTiming();
        // Only the footprint's rays are refilled, since no other ray is cut.
        for (int d : rays)
            StoreDexel(d, f.capacity, f.counts, f.ends, f.attributes, f.values, full, zeroAttributes, zeroValues, 2);
        state.ResumeTiming();
        double volume = 0.0;
        for (size_t r = 0; r < rays.size(); r++) {
            const int d = rays[r];
            const int i = d % work.nodeCountX, j = d / work.nodeCountX;
            // The count is worked on in a local copy and written back after the subtraction.
            int count = f.counts[d];
            int removed = 0;
            SubtractDexelIntervalWithVolume(GetDexelEndsPointer(d, f.capacity, f.counts, f.ends),
                                            GetDexelAttributesPointer(d, f.capacity, f.counts, f.ends, f.attributes),
                                            GetDexelValuesPointer(d, f.capacity, f.counts, f.ends, f.values), &count,
                                            work.pitch, work.coordinatesZ, work.cellArea, &volume, pieces, &removed,
                                            centre[2] - halfHeights[r], centre[2] + halfHeights[r], kPair, kTags);
            f.counts[d] = count;
            // Display blocks are marked only when pieces were removed.
            if (removed > 0)
                MarkChangedBlocksZ(&work, work.lowerBlockX[i], work.upperBlockX[i], work.lowerBlockY[j],
                                   work.upperBlockY[j], pieces, removed);
        }
        benchmark::DoNotOptimize(volume);
    }
    state.counters["rays"] = double(rays.size());
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
    DestroyWorkModel(&work);
}

}  // namespace

BENCHMARK(BM_SubtractShortRaySplit);
BENCHMARK(BM_SubtractShortRayTrim);
BENCHMARK(BM_SubtractShortRaySliver);
BENCHMARK(BM_SubtractLongRayLastInterval)->Arg(8)->Arg(64)->Arg(1000);
BENCHMARK(BM_SubtractLongRayAcrossAll)->Arg(8)->Arg(64)->Arg(1000);
BENCHMARK(BM_BallFootprintOnZRays)->Unit(benchmark::kMicrosecond);

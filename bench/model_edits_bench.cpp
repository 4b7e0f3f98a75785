// The model edits on a cut work of 1.6 million rays (a 100 x 100 x 30 box at pitch 0.1 with a stepped
// pocket and ball dimples): the copy into a grid four cells wider (time per ray, the reference), the
// ball offset by 1 and by 4 pitches growing and shrinking (time per chord written: every chord a pass
// unites into or subtracts from a result ray), and the difference painting once its offset model is
// built (a second painting reuses it; compare its time with the whole copy's). Beside them, per ray, the
// XYZ-value cut on the box path and the plane path, and the fragment fill over the whole work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "tests/work_model/work_surface_test_support.h"
#include "work_model/basic_model.h"
#include "work_model/edits/difference_offset_model.h"
#include "work_model/edits/difference_painting.h"
#include "work_model/edits/fragment_removal.h"
#include "work_model/edits/model_copy.h"
#include "work_model/edits/work_offset.h"
#include "work_model/edits/xyz_cut.h"
#include "work_model/pens_paint.h"
#include "work_model/work_creation.h"
#include "work_model/work_values.h"

namespace {

WorkModel* BuildCutWork()
{
    static WorkModel work{};
    if (work.nodeCountX > 0) return &work;
    work.undoLevels = 1;
    const double box[6] = {0, 0, 0, 100, 100, 30};
    if (CreateBoxWorkIdentity(&work, box, 0.1) != 1) return nullptr;
    CutSteppedPocketAndDimples(&work);
    return &work;
}

int64_t CountRays(const WorkModel* work) { return int64_t(work->rayCountX) + work->rayCountY + work->rayCountZ; }

// The result record of an offset by margin cells on every side (grid and arrays; no copy).
bool PrepareResult(const WorkModel* work, int margin, WorkModel* result)
{
    *result = WorkModel{};
    result->undoLevels = 1;
    result->nodeCountX = work->nodeCountX + 2 * margin;
    result->nodeCountY = work->nodeCountY + 2 * margin;
    result->nodeCountZ = work->nodeCountZ + 2 * margin;
    result->pitch = work->pitch;
    for (int k : {0, 4, 8}) result->rotation[k] = result->inverseRotation[k] = 1.0;
    result->originX = work->originX - margin * work->pitch;
    result->originY = work->originY - margin * work->pitch;
    result->originZ = work->originZ - margin * work->pitch;
    return SetUpWorkGrid(result) == 1 && AllocateWorkModelArrays(result) == 1;
}

// Time per ray of the copy into a grid 4 cells wider on every side.
void BM_CopyModelWithMargin(benchmark::State& state)
{
    WorkModel* work = BuildCutWork();
    WorkModel result{};
    if (!work || !PrepareResult(work, 4, &result)) {
        state.SkipWithError("work not built");
        return;
    }
    for (auto _ : state) {
        if (CopyModelWithMargin(work, 4, &result) != 1) state.SkipWithError("copy refused");
    }
    state.counters["time_per_ray"] = benchmark::Counter(
        double(CountRays(work)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    DestroyWorkModel(&result);
}
BENCHMARK(BM_CopyModelWithMargin)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arguments: the reach in pitches, 1 growing / -1 shrinking. Time per chord written; the copy into the
// result is made outside the timing.
void BM_BallOffset(benchmark::State& state)
{
    WorkModel* work = BuildCutWork();
    if (!work) {
        state.SkipWithError("work not built");
        return;
    }
    const int e = int(state.range(0));
    const double distance = double(state.range(1)) * e * work->pitch;
    uint64_t chords = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WorkModel result{};
        const int margin = distance > 0 ? e : 0;
        if (!PrepareResult(work, margin, &result) || CopyModelWithMargin(work, margin, &result) != 1) {
            state.SkipWithError("result not allocated");
            break;
        }
        state.ResumeTiming();
        uint64_t written = 0;
        if (OffsetWorkModel(work, e, OFFSET_NORMAL, distance, &result, &written) != 1)
            state.SkipWithError("offset failed");
        chords += written;
        state.PauseTiming();
        DestroyWorkModel(&result);
        state.ResumeTiming();
    }
    state.counters["chords"] = double(chords) / double(state.iterations());
    state.counters["time_per_chord"] =
        benchmark::Counter(double(chords), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BallOffset)
    ->Args({1, 1})
    ->Args({1, -1})
    ->Args({4, 1})
    ->Args({4, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The difference painting with its offset model already built (the second painting): the basic model
// is the uncut box, the area MINUS, so the cut surfaces inside it are marked and painted with a pen.
void BM_SecondDifferencePainting(benchmark::State& state)
{
    WorkModel* work = BuildCutWork();
    static WorkModel basic{};
    if (!work) {
        state.SkipWithError("work not built");
        return;
    }
    if (basic.nodeCountX == 0) {
        double gridMin[3], gridMax[3];
        DeriveMarginGrid(work, &basic, gridMin, gridMax, &g_BasicModelMarginX, &g_BasicModelMarginY,
                         &g_BasicModelMarginZ);
        for (int k : {0, 4, 8}) basic.rotation[k] = basic.inverseRotation[k] = 1.0;
        if (SetUpWorkGridSingleBlock(&basic) != 1 || AllocateWorkModelArrays(&basic) != 1) {
            state.SkipWithError("basic model not allocated");
            return;
        }
        const double low[3] = {0, 0, 0}, high[3] = {100, 100, 30};
        for (int axis = 0; axis < 3; axis++) {
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            const double interval[2] = {low[axis], high[axis]};
            DexelFamily* f = axis == 0 ? &basic.familyX : axis == 1 ? &basic.familyY : &basic.familyZ;
            const double* cu = ua == 0 ? basic.coordinatesX : ua == 1 ? basic.coordinatesY : basic.coordinatesZ;
            const double* cv = va == 0 ? basic.coordinatesX : va == 1 ? basic.coordinatesY : basic.coordinatesZ;
            const int nu = ua == 0 ? basic.nodeCountX : ua == 1 ? basic.nodeCountY : basic.nodeCountZ;
            const int nv = va == 0 ? basic.nodeCountX : va == 1 ? basic.nodeCountY : basic.nodeCountZ;
            const uint8_t attributes[2] = {0, 0};
            const int32_t values[2] = {0, 0};
            for (int b = 0; b < nv; b++)
                for (int a = 0; a < nu; a++)
                    if (cu[a] >= low[ua] && cu[a] <= high[ua] && cv[b] >= low[va] && cv[b] <= high[va])
                        StoreDexel(a + b * nu, f->capacity, f->counts, f->ends, f->attributes, f->values, interval,
                                   attributes, values, 2);
        }
        g_BasicModelLoadCount++;
    }
    g_DifferenceArea = -1;
    g_DifferenceMargin = 0.1;
    g_DifferenceUsesPen = 1;
    g_DifferencePen = 3;
    g_DifferenceKeepSameColour = 1;
    g_DifferenceOffset = 0.0;
    g_DifferenceTargetGiven = 0;
    if (PaintDifference(work, &basic) != 1) {  // the first painting builds the offset model
        state.SkipWithError("painting refused");
        return;
    }
    for (auto _ : state) {
        if (PaintDifference(work, &basic) != 1) state.SkipWithError("painting refused");
    }
    state.counters["rays"] = double(CountRays(work));
}
BENCHMARK(BM_SecondDifferencePainting)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arguments: 0 keep / 1 remove, 0 box path / 1 plane path (the work turned a quarter about Z). Time per
// ray of the cut; the copy it cuts is made outside the timing.
void BM_XyzCut(benchmark::State& state)
{
    WorkModel* work = BuildCutWork();
    if (!work) {
        state.SkipWithError("work not built");
        return;
    }
    const int remove = int(state.range(0)), turned = int(state.range(1));
    ImportFrame frame{};
    for (int k : {0, 4, 8}) frame.rotation[k] = 1.0;
    // Box typed in machine coordinates: the middle of the work, the pocket's floor to above the top.
    double low[3] = {10.03, 12.07, 5.01}, high[3] = {90.02, 87.04, 40};
    for (auto _ : state) {
        state.PauseTiming();
        WorkModel copy{};
        if (!PrepareResult(work, 0, &copy) || CopyModelWithMargin(work, 0, &copy) != 1) {
            state.SkipWithError("copy not allocated");
            break;
        }
        if (turned) {  // a quarter turn about Z, placed back over the same box
            const double quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
            std::memcpy(copy.rotation, quarter, sizeof quarter);
            const double inverse[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
            std::memcpy(copy.inverseRotation, inverse, sizeof inverse);
            copy.translation[0] = 100.0;
        }
        g_XyzCutRemoveInside = remove;
        for (int& flag : g_XyzCutSideFlags) flag = 1;
        GetWorkTransformFlags(&copy);
        state.ResumeTiming();
        if (CutWorkByXyzValues(&copy, low, high, &frame, 0) != 1) state.SkipWithError("cut failed");
        state.PauseTiming();
        DestroyWorkModel(&copy);
        state.ResumeTiming();
    }
    state.counters["time_per_ray"] = benchmark::Counter(double(CountRays(work)) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_XyzCut)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The fragment fill from the first interval of the middle Z-ray over the whole work (one piece: every
// interval is visited), time per interval.
void BM_FragmentFill(benchmark::State& state)
{
    WorkModel* work = BuildCutWork();
    if (!work) {
        state.SkipWithError("work not built");
        return;
    }
    int largest[3];
    const int64_t total = CountModelIntervals(work, &largest[0], &largest[1], &largest[2]);
    FragmentMarks marks{};
    if (AllocateFragmentMarks(work, largest[0], largest[1], largest[2], total, &marks) != 1) {
        state.SkipWithError("marks not allocated");
        return;
    }
    const int i = work->nodeCountX / 2, j = 2;
    const FragmentRecord start{FRAGMENT_Z_RAYS, i, j, i + j * work->nodeCountX, 0};
    for (auto _ : state) {
        marks.stack[0] = start;
        ClearFragmentMarks(work, &marks);
        if (FloodFillFragment(work, &marks) != FRAGMENT_ONE_PIECE) state.SkipWithError("not one piece");
    }
    FreeFragmentMarks(&marks);
    state.counters["intervals"] = double(total);
    state.counters["time_per_interval"] =
        benchmark::Counter(double(total), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FragmentFill)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The offset model of the difference painting: built from the basic model on its own grid, kept
// between paintings while nothing it was built from changed.
#include "work_model/edits/difference_offset_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/progress.h"
#include "platform/ui/shell_services.h"
#include "work_model/basic_model.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/edits/model_copy.h"
#include "work_model/work_values.h"

// The area value the cached offset model was built with; compared with g_DifferenceArea on each
// build request, and updated at the end of every BuildDifferenceOffsetModel call, failed ones
// included.
int g_DifferenceAreaBuilt = 0;

namespace {

// All-zero attribute and value arrays, DEXEL_MAX_ENDS long, handed to MergeModelIntervals after
// the offset passes.
const uint8_t kZeroAttributes[DEXEL_MAX_ENDS] = {};
const int32_t kZeroValues[DEXEL_MAX_ENDS] = {};

// The basic model and the load of it the offset model was built from.
const WorkModel* s_BuiltFrom = nullptr;
// g_BasicModelLoadCount at build time, so a reload of the basic model at the same address still
// forces a rebuild.
uint64_t s_BuiltFromLoad = 0;

// Leaves a value-initialized model whose nodeCountX is 0, which BuildDifferenceOffsetModel reads
// as "not built"; clearing s_BuiltFrom means no later source pointer can match a stale build.
void MarkEmpty(WorkModel* model)
{
    DestroyWorkModel(model);
    *model = WorkModel{};
    s_BuiltFrom = nullptr;
}

// Sets up and allocates the model on the basic model's grid with the work's pitch and placement.
int SetUpOffsetModel(const WorkModel* work, const WorkModel* basicModel, WorkModel* model)
{
    *model = WorkModel{};
    model->undoLevels = 1;
    model->pitch = work->pitch;
    model->nodeCountX = basicModel->nodeCountX;
    model->nodeCountY = basicModel->nodeCountY;
    model->nodeCountZ = basicModel->nodeCountZ;
    // Any non-1 code from grid setup or array allocation is returned as is; the caller turns every
    // such code into DIFFERENCE_MODEL_NO_MEMORY.
    int result = SetUpWorkGrid(model);
    if (result != 1) return result;
    std::memcpy(model->rotation, work->rotation, sizeof work->rotation);
    std::memcpy(model->translation, work->translation, sizeof work->translation);
    std::memcpy(model->inverseRotation, work->inverseRotation, sizeof work->inverseRotation);
    std::memcpy(model->inverseTranslation, work->inverseTranslation, sizeof work->inverseTranslation);
    model->hasPlacement = work->hasPlacement;
    // Grid origin and node counts follow the basic model, while pitch and placement follow the
    // work.
    model->originX = basicModel->originX;
    model->originY = basicModel->originY;
    model->originZ = basicModel->originZ;
    return AllocateWorkModelArrays(model);
}

}  // namespace

// The three difference kernels differ from the normal grow kernels only by setting clampEnds
// before delegating.
void DifferenceGrowKernelA(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    passes->clampEnds = 1;
    OffsetGrowNormalKernelA(source, result, passes);
}

void DifferenceGrowKernelB(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    passes->clampEnds = 1;
    OffsetGrowNormalKernelB(source, result, passes);
}

void DifferenceGrowKernelC(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes)
{
    passes->clampEnds = 1;
    OffsetGrowNormalKernelC(source, result, passes);
}

// Example: e 3 on a 100 x 50 x 20 grid stays 3, while e 500 becomes 100. Interval merging runs
// only after all passes succeed, and a merge failure is reported as WORK_OFFSET_NO_MEMORY.
int OffsetModelForDifference(const WorkModel* source, int e, double distance, WorkModel* result)
{
    // A reach beyond the grid reaches no further than its far side: the ranges are clamped to it.
    const int widest = std::max(source->nodeCountX, std::max(source->nodeCountY, source->nodeCountZ));
    OffsetPasses passes;
    BeginOffsetPasses(&passes, source->pitch, std::min(e, widest), distance, 0);
    static const OffsetKernel kGrow[3] = {DifferenceGrowKernelA, DifferenceGrowKernelB, DifferenceGrowKernelC};
    RunBallPasses(source, result, &passes, kGrow);
    if (passes.result == 1 && MergeModelIntervals(result, kZeroAttributes, kZeroValues) != 1)
        passes.result = WORK_OFFSET_NO_MEMORY;
    return passes.result;
}

void ClearAllAttributes(WorkModel* model)
{
    // Does nothing for an empty model or when any family's counts are missing.
    if (model->nodeCountX <= 0 || !model->familyZ.counts || !model->familyX.counts || !model->familyY.counts) return;
    DexelFamily* families[3] = {&model->familyZ, &model->familyX, &model->familyY};
    for (DexelFamily* f : families) {
        for (int d = 0; d < f->rayCount; d++) {
            const int n = f->counts[d];
            if (n <= 0) continue;
            // A compact inline ray keeps its one attribute byte at index d itself; every other ray
            // has n bytes behind its attributes pointer.
            if (IsDexelRayInlineCompact(d, f->capacity, f->counts, f->ends))
                f->attributes[d] = 0;  // the bottom's byte is 0 already
            else
                std::memset(GetDexelAttributesPointer(d, f->capacity, f->counts, f->ends, f->attributes), 0, size_t(n));
        }
    }
}

int BuildDifferenceOffsetModel(const WorkModel* work, const WorkModel* basicModel)
{
    WorkModel* model = &g_DifferenceOffsetModel;
    // The cached model is dropped when area, margin, source model or its load count differ from
    // those it was built with.
    if (model->nodeCountX > 0 &&
        (g_DifferenceArea != g_DifferenceAreaBuilt || g_DifferenceMargin != g_DifferenceMarginBuilt ||
         s_BuiltFrom != basicModel || s_BuiltFromLoad != g_BasicModelLoadCount))
        MarkEmpty(model);
    int result = 1;
    if (model->nodeCountX <= 0) {
        result = SetUpOffsetModel(work, basicModel, model) == 1 ? 1 : DIFFERENCE_MODEL_NO_MEMORY;
        if (result == 1 && g_DifferenceMargin != 0.0) {
            const double p = basicModel->pitch;
            // Example: margin -2.5 at pitch 1 gives fabs 2.5, ceil 3, so e is 3; the signed
            // product of area and margin is kept as the distance.
            const double cells = std::ceil(std::fabs(g_DifferenceMargin) / p);
            const int e = cells < double(INT32_MAX / 4) ? int(cells) : INT32_MAX / 4;
            const double distance = g_DifferenceArea * g_DifferenceMargin;
            // The progress total is three times the combined ray count of the three families.
            const uint64_t total =
                3 * (uint64_t(basicModel->rayCountY) + basicModel->rayCountX + basicModel->rayCountZ);
            BeginProgress(g_MainWindow, 1, total, nullptr, 1, "差分データ作成中", "Creating Difference");
            // The basic model is copied first and then offset into the copy; a failed copy skips
            // the offset.
            if (CopyModelWithMargin(basicModel, 0, model) != 1) {
                result = DIFFERENCE_MODEL_NO_MEMORY;
            } else {
                const int offset = OffsetModelForDifference(basicModel, e, distance, model);
                if (offset == WORK_OFFSET_RAY_TOO_LONG)
                    result = DIFFERENCE_MODEL_RAY_TOO_LONG;
                else if (offset != 1)
                    result = DIFFERENCE_MODEL_NO_MEMORY;
            }
            EndProgress();
        } else if (result == 1 && CopyModelWithMargin(basicModel, 0, model) != 1) {
            result = DIFFERENCE_MODEL_NO_MEMORY;
        }
        // Success records the source and its load count for the next comparison; failure empties
        // the model so that the next call rebuilds it.
        if (result == 1) {
            ClearAllAttributes(model);
            s_BuiltFrom = basicModel;
            s_BuiltFromLoad = g_BasicModelLoadCount;
        } else {
            MarkEmpty(model);
        }
    }
    // These are stored even after a failure, so the next call rebuilds only because nodeCountX is
    // 0.
    g_DifferenceMarginBuilt = g_DifferenceMargin;
    g_DifferenceAreaBuilt = g_DifferenceArea;
    return result;
}

void DropDifferenceOffsetModel() { MarkEmpty(&g_DifferenceOffsetModel); }

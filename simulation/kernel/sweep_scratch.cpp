// The scratches of the threads that cut: made on the calling thread before a sweep (one per worker,
// with a mark per display block of the work), merged into the work and the check records after it.
#include "simulation/kernel/sweep_scratch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "simulation/kernel/block_marks.h"
#include "work_model/work_model.h"

namespace {

std::vector<std::unique_ptr<CutScratch>> s_Scratches;

}  // namespace

void ProvideScratches(int workers, const WorkModel* work)
{
    const size_t blocks = work && work->changedBlocks ? size_t(work->blockCount) : 0;
    while (int(s_Scratches.size()) < workers) {
        std::unique_ptr<CutScratch> scratch(new CutScratch);
        scratch->marked = false;
        scratch->markLow = SIZE_MAX;
        scratch->markHigh = 0;
        ForgetMarkedBoxes(scratch.get());
        scratch->unstoredRays = 0;
        ClearCutCheckResults(&scratch->checks);
        s_Scratches.push_back(std::move(scratch));
    }
    for (int w = 0; w < workers; w++)
        if (s_Scratches[w]->marks.size() != blocks) {
            s_Scratches[w]->marks.assign(blocks, 0);
            s_Scratches[w]->markLow = SIZE_MAX;
            s_Scratches[w]->markHigh = 0;
            ForgetMarkedBoxes(s_Scratches[w].get());
        }
}

void MergeScratches(int workers, WorkModel* work)
{
    // The first line of unstored rays is that of the earliest position that met one, whichever
    // thread met it.
    int unstored = 0, firstPosition = INT32_MAX;
    int32_t firstTag = 0;
    for (int w = 0; w < workers; w++) {
        CutScratch* scratch = s_Scratches[size_t(w)].get();
        if (scratch->unstoredRays <= 0) continue;
        unstored += scratch->unstoredRays;
        if (scratch->unstoredPosition < firstPosition) {
            firstPosition = scratch->unstoredPosition;
            firstTag = scratch->unstoredTag;
        }
        scratch->unstoredRays = 0;
    }
    if (unstored > 0) {
        if (g_UnstoredRayCount == 0) g_FirstUnstoredRayLine = firstTag;
        g_UnstoredRayCount += unstored;
    }
    for (int w = 0; w < workers; w++) {
        CutScratch* scratch = s_Scratches[size_t(w)].get();
        MergeCutCheckResults(&scratch->checks);
        if (!scratch->marked) continue;
        scratch->marked = false;
        ForgetMarkedBoxes(scratch);
        uint8_t* marks = scratch->marks.data();
        const size_t count = scratch->marks.size();
        const size_t low = std::min(scratch->markLow, count), high = std::min(scratch->markHigh, count);
        scratch->markLow = SIZE_MAX;
        scratch->markHigh = 0;
        if (low >= high) continue;
        if (work && work->changedBlocks && size_t(work->blockCount) == count)
            for (size_t k = low; k < high; k++) work->changedBlocks[k] |= marks[k];
        std::memset(marks + low, 0, high - low);
    }
}

CutScratch* GetCutScratch(int worker) { return s_Scratches[size_t(worker)].get(); }

void ReleaseScratches()
{
    s_Scratches.clear();
    s_Scratches.shrink_to_fit();
}

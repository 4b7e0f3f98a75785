// The marking of the display blocks of removed pieces, with the boxes a thread marked recently.
#include "simulation/kernel/block_marks.h"

#include <algorithm>
#include <cmath>

#include "work_model/work_model.h"

namespace {

// Adds the box marked last to the recent ones where it is not among them, the oldest giving way.
inline void NoteLastMarkedBox(CutScratch* scratch)
{
    const CutScratch::MarkedBox& box = scratch->lastBox;
    for (int k = 0; k < scratch->recentCount; k++) {
        const CutScratch::MarkedBox& b = scratch->recentBoxes[k];
        if (b.block == box.block && b.first1 == box.first1 && b.last1 == box.last1 && b.first2 == box.first2 &&
            b.last2 == box.last2 && b.low == box.low && b.high == box.high)
            return;
    }
    scratch->recentBoxes[scratch->recentNext] = box;
    scratch->recentNext = (scratch->recentNext + 1) % CutScratch::kRecentBoxes;
    scratch->recentCount = std::min(scratch->recentCount + 1, CutScratch::kRecentBoxes);
}

// Ray coordinates whose display blocks along the ray axis lie in first .. last, as the marking
// finds them (node index by truncation, the block below a node only for a span starting exactly
// on it): from half a pitch above the first node of block `first` (unbounded for block 0) to half
// a pitch above the last node whose upper block is `last` (unbounded for the last block). The
// half pitch covers the rounding of the node index.
void GetBlockRangeCoordinates(const DexelDirectionBlock* b, int first, int last, double* low, double* high)
{
    const WorkModel* work = b->work;
    const int axis = b->rayAxis;
    const int32_t* upper = axis == 0 ? work->upperBlockX : axis == 1 ? work->upperBlockY : work->upperBlockZ;
    const int blocks = axis == 0 ? work->blocksX : axis == 1 ? work->blocksY : work->blocksZ;
    const double origin = axis == 0 ? work->originX : axis == 1 ? work->originY : work->originZ;
    const int nodes = b->rayNodeCount;
    *low = -HUGE_VAL;
    *high = HUGE_VAL;
    if (!upper || nodes < 1) {
        *low = HUGE_VAL;  // nothing known: no span is inside
        return;
    }
    if (first > 0) {
        const int node = int(std::lower_bound(upper, upper + nodes, first) - upper);
        *low = node < nodes ? origin + node * b->pitch + 0.5 * b->pitch : HUGE_VAL;
    }
    if (last < blocks - 1) {
        const int node = int(std::upper_bound(upper, upper + nodes, last) - upper) - 1;
        *high = node >= 0 ? origin + node * b->pitch + 0.5 * b->pitch : -HUGE_VAL;
    }
}

// The ray-axis block range that the marking gives a span (as MarkChangedBlocksInto computes it).
void GetSpanBlocks(const DexelDirectionBlock* b, double start, double end, int* first, int* last)
{
    const WorkModel* work = b->work;
    const int axis = b->rayAxis;
    const int32_t* lower = axis == 0 ? work->lowerBlockX : axis == 1 ? work->lowerBlockY : work->lowerBlockZ;
    const int32_t* upper = axis == 0 ? work->upperBlockX : axis == 1 ? work->upperBlockY : work->upperBlockZ;
    const int blocks = axis == 0 ? work->blocksX : axis == 1 ? work->blocksY : work->blocksZ;
    const double origin = axis == 0 ? work->originX : axis == 1 ? work->originY : work->originZ;
    const int nodes = b->rayNodeCount;
    auto nodeIndex = [&](double x) {
        const double index = std::trunc((x - origin) / b->pitch);
        if (!(index >= 0.0)) return 0;
        if (index > double(nodes - 1)) return nodes - 1;
        return int(index);
    };
    const int nodeFirst = nodeIndex(start);
    const int nodeLast = nodeIndex(end);
    const bool onNode =
        b->rayCoordinates ? start == b->rayCoordinates[nodeFirst] : start == origin + nodeFirst * b->pitch;
    *first = std::max(onNode ? lower[nodeFirst] : upper[nodeFirst], 0);
    *last = std::min(upper[nodeLast], blocks - 1);
}

// Sets the rays of block b whose cross blocks lie in box, the last box of scratch, there and in
// its copy among the recent boxes: the node blocks grow with the node index, so they are the
// nodes from the first whose lower block is the box's first to the last whose upper block is its
// last, along each cross axis.
void SetMarkedBoxRays(CutScratch* scratch, const DexelDirectionBlock* b, CutScratch::MarkedBox* box)
{
    const int32_t *lower1 = b->crossLowerBlock1, *upper1 = b->crossUpperBlock1;
    const int32_t *lower2 = b->crossLowerBlock2, *upper2 = b->crossUpperBlock2;
    const int n1 = b->crossNodeCount1, n2 = b->crossNodeCount2;
    const int low1 = int(std::lower_bound(lower1, lower1 + n1, box->first1) - lower1);
    const int high1 = int(std::upper_bound(upper1, upper1 + n1, box->last1) - upper1) - 1;
    const int low2 = int(std::lower_bound(lower2, lower2 + n2, box->first2) - lower2);
    const int high2 = int(std::upper_bound(upper2, upper2 + n2, box->last2) - upper2) - 1;
    if (low1 > high1 || low2 > high2) return;
    box->near1 = low1;
    box->span1 = high1 - low1;
    box->near2 = low2;
    box->span2 = high2 - low2;
    for (int k = 0; k < scratch->recentCount; k++) {
        CutScratch::MarkedBox& r = scratch->recentBoxes[k];
        if (r.block == box->block && r.first1 == box->first1 && r.last1 == box->last1 && r.first2 == box->first2 &&
            r.last2 == box->last2) {
            r.near1 = box->near1;
            r.span1 = box->span1;
            r.near2 = box->near2;
            r.span2 = box->span2;
        }
    }
}

}  // namespace

void MarkRayBlocksOutsideBox(DexelDirectionBlock* b, CutScratch* scratch, int i1, int i2, const double* pieces,
                             int pieceEnds)
{
    const int l1 = b->crossLowerBlock1[i1], u1 = b->crossUpperBlock1[i1];
    const int l2 = b->crossLowerBlock2[i2], u2 = b->crossUpperBlock2[i2];
    if (scratch->marks.empty()) return;
    CutScratch::MarkedBox& box = scratch->lastBox;
    const double start = pieces[0], end = pieces[pieceEnds - 1];
    // A span in a box marked before sets nothing new; that box becomes the one tested first.
    if (const CutScratch::MarkedBox* known = FindMarkedBox(scratch, b, l1, u1, l2, u2, start, end)) {
        box = *known;
        // Its rays are found once, for the test of the rays that follow.
        if (box.near1 < 0) SetMarkedBoxRays(scratch, b, &box);
        return;
    }
    const WorkModel* work = b->work;
    MarkChangedBlocksInto(work, scratch->marks.data(), b->rayAxis, l1, u1, l2, u2, pieces, pieceEnds);
    scratch->marked = true;
    // The box marked last of the same block and ray-axis blocks already holds their coordinates.
    const CutScratch::MarkedBox previous = box;
    box.block = nullptr;
    if (!work->lowerBlockX || !work->lowerBlockY || !work->lowerBlockZ) {
        scratch->markLow = 0;
        scratch->markHigh = scratch->marks.size();
        return;
    }
    int first, last;
    GetSpanBlocks(b, start, end, &first, &last);
    if (first > last) return;
    // The marked box's first and last block indices bound every index in it.
    int low[3], high[3];
    const int blocks[3] = {work->blocksX, work->blocksY, work->blocksZ};
    low[b->rayAxis] = first;
    high[b->rayAxis] = last;
    low[b->crossAxis1] = std::max(l1, 0);
    high[b->crossAxis1] = std::min(u1, blocks[b->crossAxis1] - 1);
    low[b->crossAxis2] = std::max(l2, 0);
    high[b->crossAxis2] = std::min(u2, blocks[b->crossAxis2] - 1);
    if (low[0] > high[0] || low[1] > high[1] || low[2] > high[2]) return;
    scratch->markLow = std::min(scratch->markLow, size_t(GetDisplayBlockIndex(work, low[0], low[1], low[2])));
    scratch->markHigh = std::max(scratch->markHigh, size_t(GetDisplayBlockIndex(work, high[0], high[1], high[2])) + 1);
    box = CutScratch::MarkedBox{b, l1, u1, l2, u2, 0.0, 0.0, first, last, -1, 0, -1, 0};
    if (previous.block == b && previous.rayFirst == first && previous.rayLast == last) {
        box.low = previous.low;
        box.high = previous.high;
    } else {
        GetBlockRangeCoordinates(b, first, last, &box.low, &box.high);
    }
    NoteLastMarkedBox(scratch);
}

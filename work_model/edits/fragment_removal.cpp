// Fragment removal: the iterative flood fill over connected intervals and the deletion of the chosen set.
#include "work_model/edits/fragment_removal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/progress.h"
#include "platform/ui/shell_services.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/pens_paint.h"
#include "work_model/dexel/ray_axes.h"
#include "work_model/dexel/undo_levels.h"

namespace {

// Cross axes of each family code (= its ray axis): X-rays Y, Z; Y-rays Z, X; Z-rays X, Y.
const int kCross[3][2] = {{1, 2}, {2, 0}, {0, 1}};
// The crossing families examined at a node, in order: for an X-ray the Z-ray then the Y-ray, for a
// Y-ray the X-ray then the Z-ray, for a Z-ray the Y-ray then the X-ray.
const int kCrossingOrder[3][2] = {{2, 1}, {0, 2}, {1, 0}};

bool HasArrays(const WorkModel* work)
{
    return work->nodeCountX > 0 && work->familyZ.counts && work->familyX.counts && work->familyY.counts &&
           work->coordinatesX && work->coordinatesY && work->coordinatesZ;
}

// Marks are laid out as rayCount rows, each largest[family] bytes wide. For example, with largest
// 4, ray 10 and interval 2, the index is 10 * 4 + 2 = 42.
inline size_t MarkIndex(const FragmentMarks* marks, int family, int ray, int interval)
{
    return size_t(ray) * size_t(marks->largest[family]) + size_t(interval);
}

// A ray holds counts / 2 intervals. A negative count is taken as 0 intervals.
inline int RayIntervals(const DexelFamily* f, int ray) { return std::max(f->counts[ray], 0) / 2; }

// The interval of ray d that contains coordinate c (ends included); a ray of one interval is taken as
// containing it. -1 when none does.
int FindIntervalAt(const DexelFamily* f, int d, double c)
{
    const int n = f->counts[d];
    // With n == 2 the only interval is returned without comparing c.
    if (n == 2) return 0;
    double endPair[2];
    const double* ends = GetDexelEndsForReading(d, f->capacity, f->counts, f->ends, endPair);
    // A binary search over intervals finds the first one whose exit is at or above c.
    int low = 0, high = n / 2;  // first interval whose exit is at or above c
    while (low < high) {
        const int middle = (low + high) / 2;
        if (ends[2 * middle + 1] < c)
            low = middle + 1;
        else
            high = middle;
    }
    // That interval must also begin at or below c. For example, with ends {0, 2, 5, 8} and c = 3,
    // the search gives low = 1, but 5 > 3, so the result is -1 (c lies in the gap). With c = 5 the
    // result is 1.
    return low < n / 2 && ends[2 * low] <= c ? low : -1;
}

// Expands one interval: every interval of a crossing ray through a node of it that is not queued yet
// is queued.
void FloodFillStep(const WorkModel* work, FragmentMarks* marks, const FragmentRecord& current, int64_t* top)
{
    const int family = current.family;
    const DexelFamily* f = GetFamilyAlongAxis(work, family);
    double endPair[2];
    const double* ends = GetDexelEndsForReading(current.ray, f->capacity, f->counts, f->ends, endPair);
    const double s = ends[2 * current.interval], e = ends[2 * current.interval + 1];
    // The nodes of the ray's axis that lie in [s, e], found on the coordinate table itself so that an
    // end exactly on a node (the first and last included) counts as on it; always within the grid.
    const double* axis = GetNodeCoordinatesAlongAxis(work, family);
    const int count = GetNodeCountAlongAxis(work, family);
    // lower_bound finds the first node at or above s, and upper_bound - 1 finds the last node at
    // or below e. For example, with axis {0, 1, 2, 3}, s = 0.5 and e = 2, the nodes are 1 and 2.
    // An interval lying between two nodes gives first > last, so it has no crossings.
    const int first = int(std::lower_bound(axis, axis + count, s) - axis);
    const int last = int(std::upper_bound(axis, axis + count, e) - axis) - 1;
    int node[3];
    node[kCross[family][0]] = current.index1;
    node[kCross[family][1]] = current.index2;
    for (int m = first; m <= last; m++) {
        node[family] = m;
        for (int crossing : kCrossingOrder[family]) {
            const DexelFamily* g = GetFamilyAlongAxis(work, crossing);
            const int ray = GetRayIndexAlongAxis(work, crossing, node);
            // remaining counts the ray's intervals not yet queued. At zero, the interval search is
            // skipped.
            if (marks->remaining[crossing][ray] <= 0) continue;
            const double c = GetNodeCoordinatesAlongAxis(work, crossing)[node[crossing]];
            const int interval = FindIntervalAt(g, ray, c);
            // A node that falls in a gap of the crossing ray adds nothing.
            if (interval < 0) continue;
            uint8_t& mark = marks->marks[crossing][MarkIndex(marks, crossing, ray, interval)];
            // Mark 1 means queued and 2 means visited. Both stop a second push, so each interval
            // enters the stack at most once.
            if (mark != 0) continue;
            mark = 1;
            marks->remaining[crossing][ray]--;
            // Records are pushed onto the explicit stack rather than handled by recursion, so
            // depth does not depend on the call stack.
            marks->stack[(*top)++] =
                FragmentRecord{crossing, node[kCross[crossing][0]], node[kCross[crossing][1]], ray, interval};
        }
    }
}

// 1 when the record names an interval of the work.
int IsValidStart(const WorkModel* work, const FragmentMarks* marks, const FragmentRecord& start)
{
    if (start.family < 0 || start.family > 2) return 0;
    const int axis1 = kCross[start.family][0], axis2 = kCross[start.family][1];
    if (start.index1 < 0 || start.index1 >= GetNodeCountAlongAxis(work, axis1)) return 0;
    if (start.index2 < 0 || start.index2 >= GetNodeCountAlongAxis(work, axis2)) return 0;
    int node[3] = {0, 0, 0};
    node[axis1] = start.index1;
    node[axis2] = start.index2;
    // The ray index must be the one the record's two nodes give, so a stale or mismatched record
    // is rejected.
    if (start.ray != GetRayIndexAlongAxis(work, start.family, node)) return 0;
    const int intervals = RayIntervals(GetFamilyAlongAxis(work, start.family), start.ray);
    // The interval must exist on the ray and must fit the ray's row of marks.
    return start.interval >= 0 && start.interval < intervals && start.interval < marks->largest[start.family];
}

void ShowFragmentMessage(WindowHandle owner, const char* english, const char* japanese, const char* captionEnglish,
                         const char* captionJapanese)
{
    ShowUiMessageBox(owner, g_EnglishUi ? english : japanese, g_EnglishUi ? captionEnglish : captionJapanese,
                     MB_OK | MB_TOPMOST);
}

}  // namespace

int AllocateFragmentMarks(const WorkModel* work, int largestX, int largestY, int largestZ, int64_t stackRecords,
                          FragmentMarks* marks)
{
    *marks = FragmentMarks{};
    const int largest[3] = {largestX, largestY, largestZ};
    // A negative stack size fails at once, without allocating anything.
    bool ok = stackRecords >= 0;
    for (int family = 0; family < 3 && ok; family++) {
        const DexelFamily* f = GetFamilyAlongAxis(work, family);
        marks->largest[family] = std::max(largest[family], 0);
        const uint64_t bytes = uint64_t(f->rayCount) * uint64_t(marks->largest[family]);
        // The + 1 keeps calloc from being asked for zero bytes, which could return null and be
        // read as a failure for an empty family.
        marks->marks[family] = static_cast<uint8_t*>(std::calloc(size_t(bytes) + 1, 1));
        marks->remaining[family] = static_cast<int32_t*>(std::calloc(size_t(f->rayCount) + 1, sizeof(int32_t)));
        // Allocation stops at the first failure. FreeFragmentMarks then frees only what was
        // allocated, since the rest is still null from the reset.
        ok = marks->marks[family] && marks->remaining[family];
    }
    if (ok) {
        // The stack is not cleared; each slot is written before it is read.
        marks->stack = static_cast<FragmentRecord*>(std::malloc((size_t(stackRecords) + 1) * sizeof(FragmentRecord)));
        marks->stackRecords = stackRecords;
        ok = marks->stack != nullptr;
    }
    if (!ok) FreeFragmentMarks(marks);
    return ok ? 1 : 0;
}

void ClearFragmentMarks(const WorkModel* work, FragmentMarks* marks)
{
    for (int family = 0; family < 3; family++) {
        const DexelFamily* f = GetFamilyAlongAxis(work, family);
        std::memset(marks->marks[family], 0, size_t(f->rayCount) * size_t(marks->largest[family]));
        // Each ray starts with all of its intervals unqueued.
        for (int d = 0; d < f->rayCount; d++) marks->remaining[family][d] = RayIntervals(f, d);
    }
}

int FloodFillFragment(const WorkModel* work, FragmentMarks* marks)
{
    // The caller must have written the start into stack[0] before this call.
    FragmentRecord current = marks->stack[0];
    if (!HasArrays(work) || !IsValidStart(work, marks, current)) return FRAGMENT_BAD_START;
    // The start is counted as taken from its ray, so FloodFillStep will not queue it again.
    marks->remaining[current.family][current.ray]--;
    int64_t top = 0;  // the start record is taken out: the stack is empty
    for (;;) {
        marks->marks[current.family][MarkIndex(marks, current.family, current.ray, current.interval)] = 2;
        FloodFillStep(work, marks, current, &top);
        IncProgress();
        UpdateProgress(0);
        // An abort leaves the marks only partly set. The caller then deletes nothing, because the
        // result is not FRAGMENT_MORE_PIECES.
        if (IsAbortKeyDown()) return FRAGMENT_ABORTED;
        if (g_PumpMessagesInLoops) PumpMessagesAndBusyCursor();
        // With the stack empty, any interval still marked 0 was never reached, so the work has
        // another piece.
        if (top == 0) return HasUnvisitedIntervals(work, marks) ? FRAGMENT_MORE_PIECES : FRAGMENT_ONE_PIECE;
        // Records are popped last-in-first-out, so the fill runs depth first.
        current = marks->stack[--top];
    }
}

int HasUnvisitedIntervals(const WorkModel* work, const FragmentMarks* marks)
{
    for (int family = 0; family < 3; family++) {
        const DexelFamily* f = GetFamilyAlongAxis(work, family);
        for (int d = 0; d < f->rayCount; d++) {
            // Only the first counts / 2 bytes of a row are checked; bytes past them belong to no
            // interval.
            const uint8_t* ray = marks->marks[family] + MarkIndex(marks, family, d, 0);
            const int intervals = RayIntervals(f, d);
            for (int k = 0; k < intervals; k++)
                if (ray[k] == 0) return 1;
        }
    }
    return 0;
}

int DeleteMarkedIntervals(WorkModel* work, int mode, const FragmentMarks* marks)
{
    // Mode 1 deletes the reached piece (marks 2); any other mode deletes everything never reached
    // (marks 0) and keeps the piece. After a completed fill no mark is left at 1.
    const uint8_t target = mode == 1 ? 2 : 0;
    std::vector<double> ends(DEXEL_MAX_ENDS);
    std::vector<uint8_t> attributes(DEXEL_MAX_ENDS);
    std::vector<int32_t> values(DEXEL_MAX_ENDS);
    const int32_t* lowerBlocks[3] = {work->lowerBlockX, work->lowerBlockY, work->lowerBlockZ};
    const int32_t* upperBlocks[3] = {work->upperBlockX, work->upperBlockY, work->upperBlockZ};
    int result = 1;
    for (int family = 0; family < 3; family++) {
        DexelFamily* f = GetFamilyAlongAxis(work, family);
        const int axis1 = kCross[family][0], axis2 = kCross[family][1];
        const int nodes1 = GetNodeCountAlongAxis(work, axis1);
        for (int d = 0; d < f->rayCount; d++) {
            const uint8_t* rayMarks = marks->marks[family] + MarkIndex(marks, family, d, 0);
            const int intervals = RayIntervals(f, d);
            // Rays without a target interval are neither read nor stored.
            if (std::find(rayMarks, rayMarks + intervals, target) == rayMarks + intervals) continue;
            int n = 0;
            ReadDexel(d, f->capacity, f->counts, f->ends, f->attributes, f->values, &n, ends.data(), attributes.data(),
                      values.data());
            // Ray d = i1 + i2 * nodes1 gives back its two cross node indices.
            const int i1 = d % nodes1, i2 = d / nodes1;
            int kept = 0;
            for (int k = 0; k < intervals; k++) {
                if (rayMarks[k] == target) {
                    const double span[2] = {ends[size_t(2 * k)], ends[size_t(2 * k + 1)]};
                    // Each deleted span marks the direction blocks it lies in, using the block
                    // bounds of the ray's two cross nodes.
                    const int first1 = lowerBlocks[axis1][i1], last1 = upperBlocks[axis1][i1];
                    const int first2 = lowerBlocks[axis2][i2], last2 = upperBlocks[axis2][i2];
                    if (family == FRAGMENT_X_RAYS)
                        MarkChangedBlocksX(work, first1, last1, first2, last2, span, 2);
                    else if (family == FRAGMENT_Y_RAYS)
                        MarkChangedBlocksY(work, first1, last1, first2, last2, span, 2);
                    else
                        MarkChangedBlocksZ(work, first1, last1, first2, last2, span, 2);
                    continue;
                }
                // Kept intervals are copied down with their attributes and values, in their
                // original order.
                for (int j = 2 * k; j < 2 * k + 2; j++) {
                    ends[size_t(kept)] = ends[size_t(j)];
                    attributes[size_t(kept)] = attributes[size_t(j)];
                    values[size_t(kept)] = values[size_t(j)];
                    kept++;
                }
            }
            // A failed store is recorded, but the loop goes on, so 0 means some rays were left
            // unchanged.
            if (StoreDexel(d, f->capacity, f->counts, f->ends, f->attributes, f->values, ends.data(), attributes.data(),
                           values.data(), kept) != 1)
                result = 0;
        }
    }
    return result;
}

void FreeFragmentMarks(FragmentMarks* marks)
{
    for (int family = 0; family < 3; family++) {
        std::free(marks->marks[family]);
        std::free(marks->remaining[family]);
    }
    std::free(marks->stack);
    *marks = FragmentMarks{};
}

int RemoveWorkFragment(WindowHandle owner, WorkModel* work, const FragmentRecord* start, int mode, int pushUndoLevel)
{
    if (!HasArrays(work)) return FRAGMENT_BAD_START;
    int largest[3];
    // total is the number of intervals in the work, and largest receives the widest ray of each
    // family. Both size the marks and the stack.
    const int64_t total = CountModelIntervals(work, &largest[0], &largest[1], &largest[2]);
    FragmentMarks marks;
    if (AllocateFragmentMarks(work, largest[0], largest[1], largest[2], total, &marks) != 1) {
        ShowFragmentMessage(owner, "There is not enough memory to search the pieces of the work. Nothing is deleted.",
                            "ワークの連結判定に必要なメモリが足りません。削除しません。", "Memory", "メモリ");
        return FRAGMENT_NO_MEMORY;
    }
    // One IncProgress per visited interval, so a full fill reaches the total.
    if (mode == 1)
        BeginProgress(owner, 1, uint64_t(total), nullptr, 0, "削除部検索中", "Searching Unused");
    else
        BeginProgress(owner, 1, uint64_t(total), nullptr, 0, "残す部分検索中", "Searching Remain");
    marks.stack[0] = *start;
    // Clearing does not touch the stack, so the start record written just before it survives.
    ClearFragmentMarks(work, &marks);
    int result = FloodFillFragment(work, &marks);
    EndProgress();
    if (result == FRAGMENT_MORE_PIECES) SetStatusBarText(0, g_EnglishUi ? "Deleting" : "削除処理中");
    // highestLevel is saved so that a failed push can be undone.
    const int highestLevel = work->highestLevel;
    // An undo level is pushed only when there is something to delete.
    if (result == FRAGMENT_MORE_PIECES && pushUndoLevel && PushUndoLevel(work) != 1) {
        // The new level lacks some long rays: show the level before, forget the new one (C must not
        // wrap onto it) and delete nothing.
        StepUndoLevelBack(work);
        work->highestLevel = highestLevel;
        ShowFragmentMessage(owner, "There is not enough memory for the undo level. Nothing is deleted.",
                            "元に戻すためのメモリが足りません。削除しません。", "Memory", "メモリ");
        result = FRAGMENT_NO_MEMORY;
    }
    if (result == FRAGMENT_MORE_PIECES && DeleteMarkedIntervals(work, mode, &marks) != 1) {
        ShowFragmentMessage(owner, "There was not enough memory to delete every interval of the piece.",
                            "メモリが足りず、一部の区間を削除できませんでした。", "Memory", "メモリ");
        result = FRAGMENT_NO_MEMORY;
    }
    // A single piece means the choice covers the whole work, so nothing is deleted and only a
    // message is shown.
    if (result == FRAGMENT_ONE_PIECE) {
        if (mode == 1)
            ShowFragmentMessage(owner, "The Whole is selected for disused part.", "全てが削除対象になっています。",
                                "Invalid", "無効");
        else
            ShowFragmentMessage(owner, "The Whole is selected for used part", "全てが残る対象になっています。",
                                "Invalid", "無効");
    }
    // The marks are freed on every path after a successful allocation.
    FreeFragmentMarks(&marks);
    return result;
}

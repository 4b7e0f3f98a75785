// A tool position in the work frame: the tip, axis, plane values and points on the axis, the node
// ranges of the rays the body can reach, and the results the three blocks' sweep states hold.
#include "simulation/kernel/cut_position.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "machine_setup/machine/rotation.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_body.h"
#include "nc/stop_blocks.h"
#include "simulation/checks/check_flags.h"
#include "work_model/geometry.h"

namespace {

// Divided by the pitch, this becomes a node offset that ClampRange trims back to the grid's last
// or first node, so the column is open to the grid's end on the side the axis points to.
const double kOpenReach = 10000.0;  // reach of the ray range along an axis open upward

// A global-order point into a block's axis order.
inline void ToBlockOrder(const DexelDirectionBlock* block, const double p[3], double out[3])
{
    // Cross axes come first and the ray axis last: for a block with crossAxis1 = 1, crossAxis2 = 2
    // and rayAxis = 0, the point (x, y, z) becomes (y, z, x).
    out[0] = p[block->crossAxis1];
    out[1] = p[block->crossAxis2];
    out[2] = p[block->rayAxis];
}

// Node range along one axis: empty (0) when it misses the grid, else clamped into it.
int ClampRange(double low, double high, int nodeCount, int range[2])
{
    // The negated comparisons also reject NaN bounds, and on a miss range is left unwritten.
    // Example: nodeCount 10, low -3 and high 4 give [0, 4], while low 12 gives 0.
    if (!(low < double(nodeCount)) || !(high >= 0.0)) return 0;
    low = std::max(low, 0.0);
    high = std::min(high, double(nodeCount - 1));
    if (low > high) return 0;
    range[0] = int(low);
    range[1] = int(high);
    return 1;
}

// Where the preparation of a position writes: stateOf(b) is the sweep state of block b of kCutBlocks,
// the one hung on it or one of a position's own.
struct HungStates {
    // Reads the sweep pointer that AttachSweepStates hangs on each block, so that call must come
    // first.
    DexelSweepState* operator()(int b) const { return kCutBlocks[b]->sweep; }
};

// The caller's own three states, in kCutBlocks order, so a thread writes no shared state.
struct GivenStates {
    DexelSweepState* const* states;
    DexelSweepState* operator()(int b) const { return states[b]; }
};

// Stores per-axis node ranges into the states of the blocks (each takes its two cross axes).
template <class StateOf>
void StoreRanges(const int ranges[3][2], StateOf stateOf)
{
    // Only the two cross-axis ranges reach each state; the range along a block's ray axis is
    // dropped.
    for (int b = 0; b < 3; b++) {
        const DexelDirectionBlock* block = kCutBlocks[b];
        DexelSweepState* st = stateOf(b);
        st->rangeLow1 = ranges[block->crossAxis1][0];
        st->rangeHigh1 = ranges[block->crossAxis1][1];
        st->rangeLow2 = ranges[block->crossAxis2][0];
        st->rangeHigh2 = ranges[block->crossAxis2][1];
    }
}

const double* GridOrigin(const WorkModel* work, double out[3])
{
    out[0] = work->originX;
    out[1] = work->originY;
    out[2] = work->originZ;
    return out;
}

// Heights above the tip of the corner-centre, corner-base, side-start, side-end and shank-base
// points of the current tool.
void ComputePointHeights(double heights[5])
{
    // Heights are taken along the axis from the tip, and slot 4 is always the cutting length.
    const ToolCutGeometry& g = g_ToolCut;
    const int type = g_CurrentTool.type;
    const double r = g_CurrentTool.cornerRadius;
    const double T1 = g_CurrentTool.headLength;
    const double c2 = g_CurrentTool.secondRadius;
    heights[0] = g.cornerCentreHeight;
    // A T-slot tool's corner base sits two second radii below its head length, and a radius tool
    // takes the measured centre height only when the chip-width check is 1.
    if (type == TOOL_T_SLOT)
        heights[1] = T1 - 2.0 * c2;
    else if (type == TOOL_RADIUS)
        heights[1] =
            g_HeldCutContext.chipWidthCheck == 1 ? g_ToolMeasure.centerH : double(g_CurrentTool.cornerCentreHeight);
    else
        heights[1] = g.cornerCentreHeight - g.cornerRadius;
    // With a negative tool corner radius, side start and side end come from the corner centre and
    // the cut geometry's corner radius instead of the stored side heights.
    if (type == TOOL_T_SLOT)
        heights[2] = T1 - c2;
    else if (r < 0.0)
        heights[2] = g.cornerCentreHeight - 2.0 * g.cornerRadius;
    else
        heights[2] = g.sideStartHeight;
    heights[3] = r < 0.0 ? g.cornerCentreHeight - g.cornerRadius : g.sideEndHeight;
    heights[4] = g_CurrentTool.cuttingLength;
}

}  // namespace

// Republishes when the Z block names another work or any family's counts changed, then always
// rehangs the three global states.
void AttachSweepStates(WorkModel* work)
{
    if (g_DexelDirectionZ.work != work || g_DexelDirectionZ.counts != work->familyZ.counts ||
        g_DexelDirectionX.counts != work->familyX.counts || g_DexelDirectionY.counts != work->familyY.counts)
        PublishDexelDirectionBlocks(work);
    g_DexelDirectionX.sweep = &g_SweepStateX;
    g_DexelDirectionY.sweep = &g_SweepStateY;
    g_DexelDirectionZ.sweep = &g_SweepStateZ;
}

namespace {

template <class StateOf>
void PrepareInto(const WorkModel* work, const double tip[3], const double axis[3], CutFrame* framePointer,
                 StateOf stateOf)
{
    CutFrame& frame = *framePointer;
    for (int k = 0; k < 3; k++) {
        frame.tip[k] = tip[k];
        frame.axis[k] = axis[k];
    }
    // The tip is moved in place into the work frame, while the axis, being a direction, is only
    // rotated.
    if (work->hasPlacement) {
        ToWorkModelFrame(work, frame.tip);
        RotateVector(work->inverseRotation, axis, frame.axis);
    }
    // Normalised after the rotation, so the plane values and PointAtHeight heights are distances
    // along a unit axis.
    NormaliseAxisVector(frame.axis);
    for (int k = 0; k < 3; k++) frame.toolAxisPlane[k] = frame.axis[k];
    const double* n = frame.axis;
    // This makes n . x + toolAxisPlane[3] the height of x above the tip: for n = (0, 0, 1) and tip
    // z = 5 it is -5, and a point at z = 7 gives 2.
    frame.toolAxisPlane[3] = -(n[0] * frame.tip[0] + n[1] * frame.tip[1] + n[2] * frame.tip[2]);
    frame.toolAxisPlane[7] = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    frame.toolAxisPlane[4] = std::sqrt(frame.toolAxisPlane[7]);
    frame.toolAxisPlane[5] = double(g_CurrentTool.cuttingLength) * frame.toolAxisPlane[4];
    double heights[5];
    ComputePointHeights(heights);
    for (int i = 0; i < 5; i++) PointAtHeight(frame, heights[i], frame.cutPoints[i]);
    for (int b = 0; b < 3; b++) {
        const DexelDirectionBlock* block = kCutBlocks[b];
        DexelSweepState* st = stateOf(b);
        ToBlockOrder(block, frame.tip, st->basePoint);
        ToBlockOrder(block, frame.cutPoints[0], st->cornerCentrePoint);
        ToBlockOrder(block, frame.cutPoints[1], st->cornerBasePoint);
        ToBlockOrder(block, frame.cutPoints[2], st->sideStartPoint);
        ToBlockOrder(block, frame.cutPoints[3], st->sideEndPoint);
        // Without a shank, shankBasePoint keeps what an earlier position wrote.
        if (g_ToolCut.hasShank) ToBlockOrder(block, frame.cutPoints[4], st->shankBasePoint);
        ToBlockOrder(block, frame.axis, st->axisVector);
    }
}

}  // namespace

void PreparePosition(WorkModel* work, const double tip[3], const double axis[3], CutFrame* frame)
{
    PrepareInto(work, tip, axis, frame, HungStates{});
}

void PreparePosition(const WorkModel* work, const double tip[3], const double axis[3], CutFrame* frame,
                     DexelSweepState* const states[3])
{
    PrepareInto(work, tip, axis, frame, GivenStates{states});
}

// A mesh-bodied tool gives the larger of its body box's X and Y widths, a T-slot tool half its
// bounding diameter, and any other tool its largest cutting radius.
double ComputeBoundRadius()
{
    const int type = g_CurrentTool.type;
    if (type == TOOL_STL)
        return std::max(g_ToolBodyBox[1][0] - g_ToolBodyBox[0][0], g_ToolBodyBox[1][1] - g_ToolBodyBox[0][1]);
    if (type == TOOL_T_SLOT) return g_ToolCut.slotBoundingDiameter / 2.0;
    return g_ToolCut.maxCuttingRadius;
}

// Projects the first four points on the axis from the tip and lowers the corner centre by its
// absolute radius. Starting from 0 keeps the tip in the minimum, so the result is never positive:
// centre height 2 with radius 3 gives -1.
double LowestBodyHeight(const CutFrame& frame)
{
    double lowest = 0.0;
    for (int i = 0; i < 4; i++) {
        double height = 0.0;
        for (int k = 0; k < 3; k++) height += (frame.cutPoints[i][k] - frame.tip[k]) * frame.axis[k];
        if (i == 0) height -= std::fabs(g_ToolCut.cornerRadius);
        lowest = std::min(lowest, height);
    }
    return lowest;
}

namespace {

// Works per axis in grid-relative coordinates, with ceil on low ends and trunc on high ends. A
// rising axis also covers the tip below and reaches the larger of kOpenReach and q + v + L1 nk
// above, and a falling axis is the mirror image. Example: pitch 1, qk 5.2, v 2, nk 0 give nodes 4
// to 7.
template <class StateOf>
int ColumnRangesInto(const WorkModel* work, const CutFrame& frame, const double q[3], double v, double L1,
                     StateOf stateOf)
{
    double origin[3];
    GridOrigin(work, origin);
    const int nodeCounts[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    const double p = work->pitch;
    int ranges[3][2];
    for (int k = 0; k < 3; k++) {
        const double qk = q[k] - origin[k];
        const double tipk = frame.tip[k] - origin[k];
        const double nk = frame.axis[k];
        double low, high;
        if (nk == 0.0) {
            low = std::ceil((qk - v) / p);
            high = std::trunc((qk + v) / p);
        } else if (nk > 0.0) {
            low = std::ceil((std::min(qk, tipk) - v) / p);
            high = std::max(std::trunc((qk + kOpenReach) / p), std::trunc((qk + v + L1 * nk) / p));
        } else {
            low = std::min(std::ceil((qk - v + L1 * nk) / p), std::ceil((qk - kOpenReach) / p));
            high = std::trunc((std::max(qk, tipk) + v) / p);
        }
        // The first axis that misses returns before StoreRanges, so the states keep their previous
        // ranges.
        if (!ClampRange(low, high, nodeCounts[k], ranges[k])) return 0;
    }
    StoreRanges(ranges, stateOf);
    return 1;
}

}  // namespace

int ComputeColumnRanges(const WorkModel* work, const CutFrame& frame, const double q[3], double v, double L1)
{
    return ColumnRangesInto(work, frame, q, v, L1, HungStates{});
}

int ComputeColumnRanges(const WorkModel* work, const CutFrame& frame, const double q[3], double v, double L1,
                        DexelSweepState* const states[3])
{
    return ColumnRangesInto(work, frame, q, v, L1, GivenStates{states});
}

namespace {

// Finds the stretch [sLow, sHigh] of the axis line, from height lowest upward, that stays in the
// grid box widened by extent. It turns that stretch into node ranges and intersects them with the
// stored ranges.
template <class StateOf>
void NarrowRangesInto(const WorkModel* work, const CutFrame& frame, double reach, double lowest, StateOf stateOf)
{
    double origin[3];
    GridOrigin(work, origin);
    const int nodeCounts[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    const double p = work->pitch;
    double extent[3];
    double sLow = lowest, sHigh = HUGE_VAL;
    for (int k = 0; k < 3; k++) {
        const double nk = frame.axis[k];
        // Reach times the sine of the angle between the axis and k, plus one pitch: reach 5 and nk
        // 0.6 give 4 + p.
        extent[k] = reach * std::sqrt(std::max(0.0, 1.0 - nk * nk)) + p;
        const double lo = origin[k] - extent[k];
        const double hi = origin[k] + (nodeCounts[k] - 1) * p + extent[k];
        if (nk == 0.0) {
            // An axis across k keeps the line at the tip's coordinate; if that lies outside the
            // box, sHigh drops below any sLow.
            if (frame.tip[k] < lo || frame.tip[k] > hi) sHigh = -HUGE_VAL;
            continue;
        }
        double a = (lo - frame.tip[k]) / nk, b = (hi - frame.tip[k]) / nk;
        if (a > b) std::swap(a, b);
        sLow = std::max(sLow, a);
        sHigh = std::min(sHigh, b);
    }
    int ranges[3][2];
    // NaN bounds also count as empty.
    bool empty = !(sLow <= sHigh);
    for (int k = 0; k < 3 && !empty; k++) {
        const double a = frame.tip[k] + sLow * frame.axis[k], b = frame.tip[k] + sHigh * frame.axis[k];
        const double low = std::ceil((std::min(a, b) - extent[k] - origin[k]) / p);
        const double high = std::floor((std::max(a, b) + extent[k] - origin[k]) / p);
        if (!ClampRange(low, high, nodeCounts[k], ranges[k])) empty = true;
    }
    for (int b = 0; b < 3; b++) {
        const DexelDirectionBlock* block = kCutBlocks[b];
        DexelSweepState* st = stateOf(b);
        if (empty) {
            // Low 1 and high 0 let no loop from low to high run.
            st->rangeLow1 = st->rangeLow2 = 1;
            st->rangeHigh1 = st->rangeHigh2 = 0;
            continue;
        }
        // Stored ranges are only narrowed, never widened.
        st->rangeLow1 = std::max(st->rangeLow1, ranges[block->crossAxis1][0]);
        st->rangeHigh1 = std::min(st->rangeHigh1, ranges[block->crossAxis1][1]);
        st->rangeLow2 = std::max(st->rangeLow2, ranges[block->crossAxis2][0]);
        st->rangeHigh2 = std::min(st->rangeHigh2, ranges[block->crossAxis2][1]);
    }
}

}  // namespace

void NarrowRangesToGrid(const WorkModel* work, const CutFrame& frame, double reach, double lowest)
{
    NarrowRangesInto(work, frame, reach, lowest, HungStates{});
}

void NarrowRangesToGrid(const WorkModel* work, const CutFrame& frame, double reach, double lowest,
                        DexelSweepState* const states[3])
{
    NarrowRangesInto(work, frame, reach, lowest, GivenStates{states});
}

// Like the column without the tip or open reach, the range grows only by the section's projection
// toward the axis. Example: pitch 1, bk 2, v 1, s 4, nk 0.5 give nodes 1 to 5. Only the hung
// states are written.
int ComputeSectionRanges(const WorkModel* work, const CutFrame& frame, const double b[3], double v, double s)
{
    double origin[3];
    GridOrigin(work, origin);
    const int nodeCounts[3] = {work->nodeCountX, work->nodeCountY, work->nodeCountZ};
    const double p = work->pitch;
    int ranges[3][2];
    for (int k = 0; k < 3; k++) {
        const double bk = b[k] - origin[k];
        const double nk = frame.axis[k];
        double low = std::ceil((bk - v) / p);
        double high = std::trunc((bk + v) / p);
        if (nk > 0.0) high = std::trunc((bk + v + s * nk) / p);
        if (nk < 0.0) low = std::ceil((bk - v + s * nk) / p);
        if (!ClampRange(low, high, nodeCounts[k], ranges[k])) return 0;
    }
    StoreRanges(ranges, HungStates{});
    return 1;
}

void PointAtHeight(const CutFrame& frame, double height, double out[3])
{
    for (int k = 0; k < 3; k++) out[k] = frame.tip[k] + frame.axis[k] * height;
}

// Overwrites point 0 and only the hung states' base points.
void SetBasePoint(CutFrame* frame, const double point[3])
{
    for (int k = 0; k < 3; k++) frame->cutPoints[0][k] = point[k];
    for (DexelDirectionBlock* block : kCutBlocks) ToBlockOrder(block, point, block->sweep->basePoint);
}

void ClearBlockResults()
{
    for (DexelDirectionBlock* block : kCutBlocks) {
        block->sweep->removedVolume = 0.0;
        block->sweep->removedEndCount = 0;
    }
}

// All three at zero or below give false.
bool AnyBlockVolume()
{
    for (DexelDirectionBlock* block : kCutBlocks)
        if (block->sweep->removedVolume > 0.0) return true;
    return false;
}

// Reads the global states by name, so results in caller-given states are not blended.
double BlendBlocks()
{
    double blend = 0.0;
    BlendThreeValues(g_SweepStateX.removedVolume, g_SweepStateX.removedEndCount, g_SweepStateY.removedVolume,
                     g_SweepStateY.removedEndCount, g_SweepStateZ.removedVolume, g_SweepStateZ.removedEndCount, &blend);
    return blend;
}

void SetStepMark()
{
    // Steps outside 0 to MACHINING_STEP_SLOTS - 1, such as -1, mark nothing.
    if (g_HeldCutContext.machineStep >= 0 && g_HeldCutContext.machineStep < MACHINING_STEP_SLOTS)
        g_StepCutMarks[g_HeldCutContext.machineStep] = 1;
}

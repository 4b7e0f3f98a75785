// Ray cuts for the end mill with a hollow corner, the T-slot cutter and the radius mill. Every solid
// of such a tool (disc, neck, bore, corner ring, shank) is intersected with the ray on its own, and
// the solids are removed in an order that keeps the material the tool cannot reach (beside a neck
// narrower than the disc, inside a radius mill's bore).
#include "simulation/kernel/special_tool_cuts.h"

#include "simulation/checks/check_flags.h"

namespace {

// Widens `into` to cover `from` from its first end to its last: the disc is one solid, so the gaps
// between its edges' intervals are filled.
void CoverList(IntervalList* into, const IntervalList& from)
{
    if (from.count < 2) return;
    CoverInterval(into, from.ends[0], from.ends[from.count - 1]);
}

// Measures the radius mill centre height at which the bore no longer touches this ray's material.
// The bore's radius at the measured height is subtracted from a scratch copy of the ray; while that
// still removes material, the measured height and the bore's base rise by 0.1 mm. The work itself
// is never changed. The loop is bounded so that tool values whose bore never clears cannot hang.
void RaiseCentreHeightUntilClear(const ToolShape& tool, const RayContext& ray, RowFlags* flags)
{
    DexelSweepState* state = ray.state;
    DexelDirectionBlock* block = ray.block;
    for (int step = 0; step < 100000; step++) {
        g_CheckFlags.chip = 0;
        const double boreRadius = ComputeBullNoseOffset(tool.diameter, tool.cornerRadius, g_ToolMeasure.centerH);
        double hit[2], heights[2];
        const int count =
            IntersectLineWithShank(state->cornerBasePoint, state->axisVector, boreRadius, ray.c1, ray.c2, hit, heights);
        if (count != 2) {
            UpdateRowFlag(&flags->radiusMill, false);
            return;
        }
        UpdateRowFlag(&flags->radiusMill, true);
        RayEdit edit;
        BeginRayEdit(ray, 1 << 30, &edit);  // a capacity no ray reaches: the edit happens on the copy
        uint8_t colour[2];
        ChooseBodyColour(ray, hit[0], hit[1], false, colour);
        double volume = 0.0;
        int removedEnds = 0;
        SubtractDexelIntervalWithVolume(edit.ends, edit.attributes, edit.values, &edit.count, block->pitch,
                                        block->rayCoordinates, ray.area, &volume, ray.scratch->pieces, &removedEnds,
                                        hit[0], hit[1], colour, t_CutLineTag);
        if (removedEnds <= 0) return;
        g_CheckFlags.chip = 1;
        g_ToolMeasure.centerH += 0.1;
        PointOnAxis(state, g_ToolMeasure.centerH, state->cornerBasePoint);
    }
}

// The disc's rounded lower edge. A rounding equal to the disc's radius makes the edge a ball;
// otherwise the edge is the rounding's torus around a core cylinder, which runs up to the disc's top
// when the disc has no straight side and both roundings are equal. A rounding taller than half the
// disc would fill the middle of the torus, which is therefore subtracted again.
void FindDiscLowerEdge(const ToolShape& tool, const RayContext& ray, IntervalList* lower)
{
    const DexelSweepState* state = ray.state;
    const ToolCutGeometry& geometry = *tool.g;
    const double* axis = state->axisVector;
    const double discRadius = g_CutBoundRadius;
    double hit[2], heights[2];
    if (geometry.cornerRadius != discRadius) {
        const bool fullHeight =
            geometry.slotSideLength == 0.0 && geometry.bottomEdgeRadius == geometry.slotTopCornerRadius;
        const double innerHeight = fullHeight ? tool.headLength : geometry.cornerRadius;
        if (IntersectLineWithToolCylinder(state->basePoint, axis, geometry.bottomEdgeRadius, innerHeight, ray.c1,
                                          ray.c2, hit, heights) == 2)
            CoverInterval(lower, hit[0], hit[1]);
        if (IntersectTorusSpan(ray, state->basePoint, axis, geometry.bottomEdgeRadius, geometry.cornerRadius, hit) == 2)
            CoverInterval(lower, hit[0], hit[1]);
    } else if (IntersectSphere(state->cornerCentrePoint, discRadius, ray, hit) == 2) {
        AddInterval(lower, hit[0], hit[1]);
    }
    if (lower->count > 0 && geometry.cornerRadius > tool.headLength / 2.0 &&
        IntersectLineWithToolCylinder(state->cornerCentrePoint, axis, geometry.slotBoundingDiameter,
                                      geometry.cornerRadius, ray.c1, ray.c2, hit, heights) == 2)
        SubtractPlainInterval(lower->ends, &lower->count, hit[0], hit[1]);
}

// The disc's straight side: a cylinder, or a cone where the disc widens or narrows upwards. Returns
// 2 with the ray's interval in `hit`, 0 on a miss. The cone is always intersected from its narrow
// end, which is the top one when the disc narrows upwards.
int IntersectDiscSide(const ToolShape& tool, const RayContext& ray, double hit[2])
{
    const DexelSweepState* state = ray.state;
    const ToolCutGeometry& geometry = *tool.g;
    const double* axis = state->axisVector;
    double heights[2];
    const bool shaped = geometry.cornerRadius != 0.0 || tool.upperCornerRadius != 0.0 ||
                        (tool.topDiameter != 0.0 && tool.topDiameter != tool.diameter);
    if (!(geometry.slotSideLength > 0.0 && shaped))
        return IntersectLineWithToolCylinder(state->cornerCentrePoint, axis, geometry.sideStartRadius,
                                             geometry.slotSideLength, ray.c1, ray.c2, hit, heights);
    const double length = geometry.slotSideLength;
    double narrowEnd[3];
    if (tool.topDiameter > tool.diameter) {
        PointOnAxis(state, geometry.slotSideStartHeight, narrowEnd);
        return IntersectLineWithToolCone(narrowEnd, axis, geometry.slotSideStartRadius,
                                         (geometry.slotSideEndRadius - geometry.slotSideStartRadius) / length, length,
                                         ray.c1, ray.c2, hit, heights);
    }
    PointOnAxis(state, geometry.slotSideEndHeight, narrowEnd);
    const double downwards[3] = {-axis[0], -axis[1], -axis[2]};
    return IntersectLineWithToolCone(narrowEnd, downwards, geometry.slotSideEndRadius,
                                     (geometry.slotSideStartRadius - geometry.slotSideEndRadius) / length, length,
                                     ray.c1, ray.c2, hit, heights);
}

// The disc's rounded upper edge: a core cylinder and the rounding's torus, as for the lower edge.
void FindDiscUpperEdge(const ToolShape& tool, const RayContext& ray, IntervalList* upper)
{
    const DexelSweepState* state = ray.state;
    const ToolCutGeometry& geometry = *tool.g;
    const double* axis = state->axisVector;
    const double rounding = tool.upperCornerRadius;
    double hit[2], heights[2];
    if (IntersectLineWithToolCylinder(state->sideStartPoint, axis, geometry.slotTopCornerRadius, rounding, ray.c1,
                                      ray.c2, hit, heights) == 2)
        CoverInterval(upper, hit[0], hit[1]);
    double ringBase[3];
    PointOnAxis(state, geometry.slotTopCornerHeight - rounding, ringBase);
    IntervalList ring;
    if (IntersectTorusSpan(ray, ringBase, axis, geometry.slotTopCornerRadius, rounding, hit) == 2) {
        AddInterval(&ring, hit[0], hit[1]);
        if (rounding > tool.headLength / 2.0 &&
            IntersectLineWithToolCylinder(ringBase, axis, geometry.slotBoundingDiameter, rounding, ray.c1, ray.c2, hit,
                                          heights) == 2)
            SubtractPlainInterval(ring.ends, &ring.count, hit[0], hit[1]);
    }
    CoverList(upper, ring);
}

// The whole disc as one interval, since its lower edge, side and upper edge form one solid. A disc
// with neither side nor roundings is a ball.
void FindDiscInterval(const ToolShape& tool, const RayContext& ray, IntervalList* disc)
{
    const DexelSweepState* state = ray.state;
    const ToolCutGeometry& geometry = *tool.g;
    double hit[2];
    if (geometry.slotSideLength == 0.0 && geometry.bottomEdgeRadius == 0.0 && geometry.slotTopCornerRadius == 0.0) {
        if (IntersectSphere(state->cornerCentrePoint, g_CutBoundRadius, ray, hit) == 2)
            AddInterval(disc, hit[0], hit[1]);
        return;
    }
    IntervalList lower;
    if (geometry.cornerRadius > 0.0) FindDiscLowerEdge(tool, ray, &lower);
    *disc = lower;
    if (IntersectDiscSide(tool, ray, hit) == 2) {
        IntervalList joined;
        CoverList(&joined, *disc);
        CoverInterval(&joined, hit[0], hit[1]);
        *disc = joined;
    }
    if (tool.upperCornerRadius > 0.0) {
        IntervalList upper;
        FindDiscUpperEdge(tool, ray, &upper);
        if (upper.count > 0) {
            IntervalList joined;
            CoverList(&joined, *disc);
            CoverList(&joined, upper);
            *disc = joined;
        }
    }
}

// The body above the disc: a cylinder of the disc's top width up to the start of the neck when that
// is wider than the neck; else a cylinder up to the cutting length when the width differs from the
// shank's; else the shank itself, open upwards.
void FindNeckInterval(const ToolShape& tool, const RayContext& ray, IntervalList* neck)
{
    const DexelSweepState* state = ray.state;
    const ToolCutGeometry& geometry = *tool.g;
    const double* axis = state->axisVector;
    double hit[2], heights[2];
    int count = 0;
    if (geometry.cuttingTopRadius > geometry.neckRadius) {
        const double discTop = tool.headLength - tool.upperCornerRadius;
        if (tool.edgeLength > discTop)
            count = IntersectLineWithToolCylinder(state->sideStartPoint, axis, geometry.cuttingTopRadius,
                                                  tool.edgeLength - discTop, ray.c1, ray.c2, hit, heights);
    } else if (geometry.cuttingTopRadius != geometry.shankRadius) {
        if (geometry.cornerCentreHeight < tool.cuttingLength)
            count = IntersectLineWithToolCylinder(state->cornerCentrePoint, axis, geometry.cuttingTopRadius,
                                                  tool.cuttingLength - geometry.cornerCentreHeight, ray.c1, ray.c2, hit,
                                                  heights);
    } else {
        count = IntersectLineWithShank(state->cornerCentrePoint, axis, geometry.cuttingTopRadius, ray.c1, ray.c2, hit,
                                       heights);
    }
    if (count == 2) AddInterval(neck, hit[0], hit[1]);
}

}  // namespace

void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags)
{
    const DexelSweepState* state = ray.state;
    const ToolCutGeometry& geometry = *tool.g;
    const double* axis = state->axisVector;
    // The outer cylinder with the corner's ring taken out of it.
    IntervalList outer;
    double column[2];
    int columnCount = 0;
    if (flags->column != 1) {
        columnCount = IntersectColumn(tool, ray, state->sideEndPoint, g_CutBoundRadius,
                                      geometry.cornerCentreHeight - geometry.cornerRadius, column);
        UpdateRowFlag(&flags->column, columnCount == 2);
    }
    if (columnCount == 2) {
        AddInterval(&outer, column[0], column[1]);
        double ringHits[4], ringHeights[4];
        const int count = IntersectLineWithTorus(state->sideStartPoint, axis, geometry.sideStartRadius,
                                                 geometry.cornerRadius, ray.c1, ray.c2, ringHits, ringHeights);
        for (int k = 0; k + 1 < count; k += 2)
            SubtractPlainInterval(outer.ends, &outer.count, ringHits[k], ringHits[k + 1]);
        SubtractBodyIntervals(ray, outer, BodyCutOptions{false, true});
    }
    // The solid cylinder inside the corner and the shank.
    IntervalList inner;
    double core[2], heights[2];
    int coreCount = 0;
    if (geometry.cornerCentreHeight > geometry.cornerRadius)
        coreCount = IntersectLineWithToolCylinder(state->basePoint, axis, geometry.bottomEdgeRadius, tool.cuttingLength,
                                                  ray.c1, ray.c2, core, heights);
    double shank[2];
    int shankCount = 0;
    if (geometry.hasShank && flags->shank != 1) {
        shankCount = IntersectShank(tool, ray, shank);
        UpdateRowFlag(&flags->shank, shankCount == 2);
    }
    if (coreCount == 2 && shankCount == 2)
        MergeIntervalPair(core, shank, &inner);
    else if (coreCount == 2)
        AddInterval(&inner, core[0], core[1]);
    else if (shankCount == 2)
        AddInterval(&inner, shank[0], shank[1]);
    SubtractBodyIntervals(ray, inner, BodyCutOptions{false, true});
}

void CutTSlot(const ToolShape& tool, const RayContext& ray)
{
    IntervalList disc;
    FindDiscInterval(tool, ray, &disc);
    SubtractBodyIntervals(ray, disc, BodyCutOptions{false, true});
    IntervalList neck;
    FindNeckInterval(tool, ray, &neck);
    SubtractBodyIntervals(ray, neck, BodyCutOptions{false, true});
}

void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags)
{
    DexelSweepState* state = ray.state;
    const ToolCutGeometry& geometry = *tool.g;
    const double* axis = state->axisVector;
    double hit[2], heights[2];
    // The bore, removed separately.
    if (g_ChipWidthCheck == 1) {
        if (flags->radiusMill != 1) RaiseCentreHeightUntilClear(tool, ray, flags);
        g_CheckFlags.chip = 0;
    } else if (flags->radiusMill != 1) {
        const int count =
            IntersectLineWithShank(state->cornerBasePoint, axis, tool.centreRadius, ray.c1, ray.c2, hit, heights);
        UpdateRowFlag(&flags->radiusMill, count == 2);
        if (count == 2) {
            IntervalList bore;
            AddInterval(&bore, hit[0], hit[1]);
            if (SubtractBodyIntervals(ray, bore, BodyCutOptions{false, false}) > 0 && g_ChipWidthCheck > 0)
                ray.scratch->checks.chip = 1;
        }
    }
    // The outer cylinder less its core, and the shank.
    IntervalList body;
    int columnCount = 0;
    double column[2];
    if (flags->column != 1) {
        columnCount =
            IntersectColumn(tool, ray, state->cornerCentrePoint, g_CutBoundRadius, geometry.cornerCentreHeight, column);
        UpdateRowFlag(&flags->column, columnCount == 2);
    }
    if (columnCount == 2) {
        double coreHeight = 0.0;
        bool hasCore;
        if (g_ChipWidthCheck == 1) {
            hasCore = g_ToolMeasure.centerH > tool.cornerRadius;
            coreHeight = g_ToolMeasure.centerH - tool.cornerRadius;
        } else {
            hasCore = tool.cornerRadius < tool.centreHeight;
            coreHeight = tool.centreHeight - tool.cornerRadius;
        }
        double core[2];
        const int coreCount = hasCore ? IntersectLineWithToolCylinder(state->basePoint, axis, tool.centreRadius,
                                                                      coreHeight, ray.c1, ray.c2, core, heights)
                                      : 0;
        // The core may shorten the outer cylinder's interval at one end or split it in two.
        AddInterval(&body, column[0], column[1]);
        if (coreCount == 2) SubtractPlainInterval(body.ends, &body.count, core[0], core[1]);
    }
    if (geometry.hasShank && flags->shank != 1) {
        double shank[2];
        const int shankCount = IntersectShank(tool, ray, shank);
        UpdateRowFlag(&flags->shank, shankCount == 2);
        if (shankCount == 2) AddInterval(&body, shank[0], shank[1]);
    }
    SubtractBodyIntervals(ray, body, BodyCutOptions{false, true});
    // Finally the corner's ring.
    double ringHits[4], ringHeights[4];
    const int count = IntersectLineWithTorus(state->basePoint, axis, geometry.cornerCentreOffset, geometry.cornerRadius,
                                             ray.c1, ray.c2, ringHits, ringHeights);
    IntervalList ring;
    for (int k = 0; k + 1 < count; k += 2) AddInterval(&ring, ringHits[k], ringHits[k + 1]);
    SubtractBodyIntervals(ray, ring, BodyCutOptions{false, true});
}

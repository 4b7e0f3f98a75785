// The ray cuts of the tools with recesses. Each part of such a tool is a simple solid (sphere,
// cylinder, cone, torus) met by the ray in at most one or two spans; the parts are cut in turn, and
// the order matters where one part is narrower than the one before it.
#include "simulation/kernel/special_tool_cuts.h"

#include "simulation/checks/check_flags.h"

namespace {

// Stretches `into` over everything `from` covers, gaps included: the pieces of the disc belong to
// one solid body, so nothing between them may survive.
void CoverList(IntervalList* into, const IntervalList& from)
{
    if (from.count < 2) return;
    CoverInterval(into, from.ends[0], from.ends[from.count - 1]);
}

// Finds how high the radius mill must be set for its hole to leave this ray alone: the hole's width
// at the current trial height is tried on a copy of the ray, and while it still takes material the
// trial height (and the hole with it) goes up by 0.1 mm. Only the copy is cut. The step count is
// capped because a badly defined tool might never clear.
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

// Where the ray meets the rounded bottom of the disc. If the rounding is as large as the disc's
// radius the bottom is simply a ball. Otherwise it is a ring-shaped torus wrapped round a cylinder
// (as tall as the whole disc when the disc is just two equal roundings). A rounding taller than half
// the disc would make the torus overlap its own middle, so that middle is taken back out.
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

// Where the ray meets the disc's side between its roundings: a cylinder, or a cone when the disc
// gets wider or narrower towards the top. Returns 2 with the span in `hit`, 0 when the ray misses.
// The cone routine wants the narrow end as its start, so a disc narrowing upwards is entered from
// its top with the axis turned round.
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

// Where the ray meets the rounded top of the disc; built like the bottom.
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

// The span of the whole disc: bottom, side and top together, merged into one. A disc that has no
// side and no roundings is a ball.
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

// Where the ray meets the tool above the disc: a cylinder as wide as the disc's top, up to where
// the neck starts when the disc is the wider; otherwise, when that width differs from the shank's,
// up to the end of the cutting length; otherwise the shank itself, open at the top.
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
    // The outside of the tool down to the corner, minus the inward curve of the corner.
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
    // The middle of the tool, which the corner's curve wraps round, and the shank.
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
    // The hole in the tool's face, cut on its own so that its result can be told apart.
    if (g_HeldCutContext.chipWidthCheck == 1) {
        if (flags->radiusMill != 1) RaiseCentreHeightUntilClear(tool, ray, flags);
        g_CheckFlags.chip = 0;
    } else if (flags->radiusMill != 1) {
        const int count =
            IntersectLineWithShank(state->cornerBasePoint, axis, tool.centreRadius, ray.c1, ray.c2, hit, heights);
        UpdateRowFlag(&flags->radiusMill, count == 2);
        if (count == 2) {
            IntervalList bore;
            AddInterval(&bore, hit[0], hit[1]);
            if (SubtractBodyIntervals(ray, bore, BodyCutOptions{false, false}) > 0 &&
                g_HeldCutContext.chipWidthCheck > 0)
                ray.scratch->checks.chip = 1;
        }
    }
    // The outside of the tool, hollowed by the hole, and the shank.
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
        if (g_HeldCutContext.chipWidthCheck == 1) {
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
        // Taking the hole out may shorten the span at one end or leave two spans.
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
    // Last the tool's rounded cutting edge.
    double ringHits[4], ringHeights[4];
    const int count = IntersectLineWithTorus(state->basePoint, axis, geometry.cornerCentreOffset, geometry.cornerRadius,
                                             ray.c1, ray.c2, ringHits, ringHeights);
    IntervalList ring;
    for (int k = 0; k + 1 < count; k += 2) AddInterval(&ring, ringHits[k], ringHits[k + 1]);
    SubtractBodyIntervals(ray, ring, BodyCutOptions{false, true});
}

// One ray cut by an end mill with a hollow corner, a T-slot cutter or a radius mill: the pieces of
// the ray inside each part of the tool, removed in the order that keeps material which the tool
// does not touch.
#include "simulation/kernel/special_tool_cuts.h"

#include "simulation/checks/check_flags.h"

namespace {

// dst grows to cover src from its first end to its last: for parts of the tool that are solid across
// the gaps between src's intervals.
void CoverList(IntervalList* dst, const IntervalList& src)
{
    if (src.count < 2) return;
    CoverInterval(dst, src.ends[0], src.ends[src.count - 1]);
}

// Measures how high a radius mill's centre must sit to leave this ray alone: while the inner bore at
// g_ToolMeasure.centerH would still take material from the ray, centerH rises by 0.1 mm. The trial
// cuts go to a copy of the ray, so the work stays as it is. The bound on the steps ends the loop for
// tool values that never clear the material.
void RaiseCentreHeightUntilClear(const ToolShape& tool, const RayContext& ray, RowFlags* flags)
{
    DexelSweepState* st = ray.state;
    DexelDirectionBlock* b = ray.block;
    for (int guard = 0; guard < 100000; guard++) {
        g_CheckFlags.chip = 0;
        const double radius = ComputeBullNoseOffset(tool.diameter, tool.cornerRadius, g_ToolMeasure.centerH);
        double t[2], s[2];
        const int count = IntersectLineWithShank(st->cornerBasePoint, st->axisVector, radius, ray.c1,
                                                 ray.c2, t, s);
        if (count != 2) {
            UpdateRowFlag(&flags->radiusMill, false);
            return;
        }
        UpdateRowFlag(&flags->radiusMill, true);
        RayEdit edit;
        BeginRayEdit(ray, 1 << 30, &edit);  // a capacity no ray reaches: the edit happens on the copy
        uint8_t colour[2];
        ChooseBodyColour(ray, t[0], t[1], false, colour);
        double volume = 0.0;
        int removedEnds = 0;
        SubtractDexelIntervalWithVolume(edit.ends, edit.attributes, edit.values, &edit.count, b->pitch,
                                        b->rayCoordinates, ray.area, &volume, ray.scratch->pieces, &removedEnds,
                                        t[0], t[1], colour, t_CutLineTag);
        if (removedEnds <= 0) return;
        g_CheckFlags.chip = 1;
        g_ToolMeasure.centerH += 0.1;
        PointOnAxis(st, g_ToolMeasure.centerH, st->cornerBasePoint);
    }
}

// The rounded lower edge of the disc. A rounding as large as the disc's radius makes the edge a
// ball. Otherwise the edge is the ring of the rounding around a solid cylinder inside it; that
// cylinder reaches the top of the disc when the disc has no straight side and both roundings are
// equal. A rounding taller than half the disc would cover the ring's empty middle, which is taken
// back out.
void FindDiscLowerEdge(const ToolShape& tool, const RayContext& ray, IntervalList* lower)
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    const double v = g_CutBoundRadius;
    double t[2], s[2];
    if (g.cornerRadius != v) {
        const double len =
            (g.slotSideLength == 0.0 && g.bottomEdgeRadius == g.slotTopCornerRadius) ? tool.headLength : g.cornerRadius;
        if (IntersectLineWithToolCylinder(st->basePoint, n, g.bottomEdgeRadius, len, ray.c1, ray.c2, t, s) == 2)
            CoverInterval(lower, t[0], t[1]);
        if (IntersectTorusHull(ray, st->basePoint, n, g.bottomEdgeRadius, g.cornerRadius, t) == 2)
            CoverInterval(lower, t[0], t[1]);
    } else if (IntersectSphere(st->cornerCentrePoint, v, ray, t) == 2) {
        AddInterval(lower, t[0], t[1]);
    }
    if (lower->count > 0 && g.cornerRadius > tool.headLength / 2.0 &&
        IntersectLineWithToolCylinder(st->cornerCentrePoint, n, g.slotBoundingDiameter, g.cornerRadius, ray.c1, ray.c2,
                                      t, s) == 2)
        SubtractPlainInterval(lower->ends, &lower->count, t[0], t[1]);
}

// The disc's straight side: a cylinder, or a cone when the disc narrows or widens upwards. Returns 2
// with the ray's interval in t, 0 when the ray misses it. A cone is always built from its narrow end,
// which lies at the top when the disc narrows upwards.
int IntersectDiscSide(const ToolShape& tool, const RayContext& ray, double t[2])
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    double s[2];
    const bool shaped = g.cornerRadius != 0.0 || tool.upperCornerRadius != 0.0 ||
                        (tool.topDiameter != 0.0 && tool.topDiameter != tool.diameter);
    if (!(g.slotSideLength > 0.0 && shaped))
        return IntersectLineWithToolCylinder(st->cornerCentrePoint, n, g.sideStartRadius, g.slotSideLength, ray.c1,
                                             ray.c2, t, s);
    double B[3];
    if (tool.topDiameter > tool.diameter) {
        PointOnAxis(st, g.slotSideStartHeight, B);
        return IntersectLineWithToolCone(B, n, g.slotSideStartRadius,
                                         (g.slotSideEndRadius - g.slotSideStartRadius) / g.slotSideLength,
                                         g.slotSideLength, ray.c1, ray.c2, t, s);
    }
    PointOnAxis(st, g.slotSideEndHeight, B);
    const double reversed[3] = {-n[0], -n[1], -n[2]};
    return IntersectLineWithToolCone(B, reversed, g.slotSideEndRadius,
                                     (g.slotSideStartRadius - g.slotSideEndRadius) / g.slotSideLength,
                                     g.slotSideLength, ray.c1, ray.c2, t, s);
}

// The rounded upper edge of the disc: a cylinder inside the rounding and the rounding's ring, as at
// the lower edge.
void FindDiscUpperEdge(const ToolShape& tool, const RayContext& ray, IntervalList* upper)
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    double t[2], s[2];
    if (IntersectLineWithToolCylinder(st->sideStartPoint, n, g.slotTopCornerRadius, tool.upperCornerRadius, ray.c1,
                                      ray.c2, t, s) == 2)
        CoverInterval(upper, t[0], t[1]);
    double B[3];
    PointOnAxis(st, g.slotTopCornerHeight - tool.upperCornerRadius, B);
    IntervalList torus;
    if (IntersectTorusHull(ray, B, n, g.slotTopCornerRadius, tool.upperCornerRadius, t) == 2) {
        AddInterval(&torus, t[0], t[1]);
        if (tool.upperCornerRadius > tool.headLength / 2.0 &&
            IntersectLineWithToolCylinder(B, n, g.slotBoundingDiameter, tool.upperCornerRadius, ray.c1, ray.c2, t,
                                          s) == 2)
            SubtractPlainInterval(torus.ends, &torus.count, t[0], t[1]);
    }
    CoverList(upper, torus);
}

// The whole disc as one interval: its lower edge, side and upper edge, which form one solid. A disc
// without a side or roundings is a ball.
void FindDiscInterval(const ToolShape& tool, const RayContext& ray, IntervalList* result)
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    double t[2];
    if (g.slotSideLength == 0.0 && g.bottomEdgeRadius == 0.0 && g.slotTopCornerRadius == 0.0) {
        if (IntersectSphere(st->cornerCentrePoint, g_CutBoundRadius, ray, t) == 2) AddInterval(result, t[0], t[1]);
        return;
    }
    IntervalList lower;
    if (g.cornerRadius > 0.0) FindDiscLowerEdge(tool, ray, &lower);
    *result = lower;
    if (IntersectDiscSide(tool, ray, t) == 2) {
        IntervalList joined;
        CoverList(&joined, *result);
        CoverInterval(&joined, t[0], t[1]);
        *result = joined;
    }
    if (tool.upperCornerRadius > 0.0) {
        IntervalList upper;
        FindDiscUpperEdge(tool, ray, &upper);
        if (upper.count > 0) {
            IntervalList joined;
            CoverList(&joined, *result);
            CoverList(&joined, upper);
            *result = joined;
        }
    }
}

// What stands above the disc: where the disc's top is wider than the neck, a cylinder of that width up
// to where the neck begins; else where the disc's top differs from the shank, a cylinder up to the
// cutting length; else the shank itself, open upwards.
void FindNeckInterval(const ToolShape& tool, const RayContext& ray, IntervalList* neck)
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    double t[2], s[2];
    int count = 0;
    if (g.cuttingTopRadius > g.neckRadius) {
        if (tool.edgeLength > tool.headLength - tool.upperCornerRadius)
            count = IntersectLineWithToolCylinder(st->sideStartPoint, n, g.cuttingTopRadius,
                                                  tool.edgeLength - (tool.headLength - tool.upperCornerRadius),
                                                  ray.c1, ray.c2, t, s);
    } else if (g.cuttingTopRadius != g.shankRadius) {
        if (g.cornerCentreHeight < tool.cuttingLength)
            count = IntersectLineWithToolCylinder(st->cornerCentrePoint, n, g.cuttingTopRadius,
                                                  tool.cuttingLength - g.cornerCentreHeight, ray.c1, ray.c2, t, s);
    } else {
        count = IntersectLineWithShank(st->cornerCentrePoint, n, g.cuttingTopRadius, ray.c1, ray.c2, t, s);
    }
    if (count == 2) AddInterval(neck, t[0], t[1]);
}

}  // namespace

void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags)
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    IntervalList list;
    double column[2];
    int columnCount = 0;
    if (flags->column != 1) {
        columnCount = IntersectColumn(tool, ray, st->sideEndPoint, g_CutBoundRadius,
                                      g.cornerCentreHeight - g.cornerRadius, column);
        UpdateRowFlag(&flags->column, columnCount == 2);
    }
    if (columnCount == 2) {
        AddInterval(&list, column[0], column[1]);
        double tt[4], ss[4];
        const int count = IntersectLineWithTorus(st->sideStartPoint, n, g.sideStartRadius,
                                                 g.cornerRadius, ray.c1, ray.c2, tt, ss);
        for (int k = 0; k + 1 < count; k += 2) SubtractPlainInterval(list.ends, &list.count, tt[k], tt[k + 1]);
        SubtractBodyIntervals(ray, list, BodyCutOptions{false, true});
    }
    IntervalList rest;
    double core[2], s[2];
    int coreCount = 0;
    if (g.cornerCentreHeight > g.cornerRadius)
        coreCount = IntersectLineWithToolCylinder(st->basePoint, n, g.bottomEdgeRadius, tool.cuttingLength, ray.c1,
                                                  ray.c2, core, s);
    double shank[2];
    int shankCount = 0;
    if (g.hasShank && flags->shank != 1) {
        shankCount = IntersectShank(tool, ray, shank);
        UpdateRowFlag(&flags->shank, shankCount == 2);
    }
    if (coreCount == 2 && shankCount == 2)
        MergeIntervalPair(core, shank, &rest);
    else if (coreCount == 2)
        AddInterval(&rest, core[0], core[1]);
    else if (shankCount == 2)
        AddInterval(&rest, shank[0], shank[1]);
    SubtractBodyIntervals(ray, rest, BodyCutOptions{false, true});
}

void CutTSlot(const ToolShape& tool, const RayContext& ray)
{
    IntervalList head;
    FindDiscInterval(tool, ray, &head);
    SubtractBodyIntervals(ray, head, BodyCutOptions{false, true});
    IntervalList neck;
    FindNeckInterval(tool, ray, &neck);
    SubtractBodyIntervals(ray, neck, BodyCutOptions{false, true});
}

void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags)
{
    DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    double t[2], s[2];
    if (g_ChipWidthCheck == 1) {
        if (flags->radiusMill != 1) RaiseCentreHeightUntilClear(tool, ray, flags);
        g_CheckFlags.chip = 0;
    } else if (flags->radiusMill != 1) {
        const int count = IntersectLineWithShank(st->cornerBasePoint, n, tool.centreRadius, ray.c1, ray.c2, t, s);
        UpdateRowFlag(&flags->radiusMill, count == 2);
        if (count == 2) {
            IntervalList inner;
            AddInterval(&inner, t[0], t[1]);
            if (SubtractBodyIntervals(ray, inner, BodyCutOptions{false, false}) > 0 && g_ChipWidthCheck > 0)
                ray.scratch->checks.chip = 1;
        }
    }
    IntervalList list;
    int columnCount = 0;
    double column[2];
    if (flags->column != 1) {
        columnCount = IntersectColumn(tool, ray, st->cornerCentrePoint, g_CutBoundRadius,
                                      g.cornerCentreHeight, column);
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
        const int coreCount = hasCore ? IntersectLineWithToolCylinder(st->basePoint, n, tool.centreRadius, coreHeight,
                                                                      ray.c1, ray.c2, core, s)
                                      : 0;
        // The bore may shorten the outer cylinder's interval at one end or cut it in two.
        AddInterval(&list, column[0], column[1]);
        if (coreCount == 2) SubtractPlainInterval(list.ends, &list.count, core[0], core[1]);
    }
    if (g.hasShank && flags->shank != 1) {
        double shank[2];
        const int shankCount = IntersectShank(tool, ray, shank);
        UpdateRowFlag(&flags->shank, shankCount == 2);
        if (shankCount == 2) AddInterval(&list, shank[0], shank[1]);
    }
    SubtractBodyIntervals(ray, list, BodyCutOptions{false, true});
    double tt[4], ss[4];
    const int count = IntersectLineWithTorus(st->basePoint, n, g.cornerCentreOffset, g.cornerRadius, ray.c1,
                                             ray.c2, tt, ss);
    IntervalList torus;
    for (int k = 0; k + 1 < count; k += 2) AddInterval(&torus, tt[k], tt[k + 1]);
    SubtractBodyIntervals(ray, torus, BodyCutOptions{false, true});
}

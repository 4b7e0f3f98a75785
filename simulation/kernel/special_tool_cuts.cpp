// Ray cuts for the concave-corner end mill, the T-slot cutter and the radius mill.
#include "simulation/kernel/special_tool_cuts.h"

#include "simulation/checks/check_flags.h"

namespace {

// dst grows to cover src from its first end to its last. Callers use it only where the tool is solid
// across the gaps inside src.
void JoinListByHull(IntervalList* dst, const IntervalList& src)
{
    if (src.count < 2) return;
    JoinHull(dst, src.ends[0], src.ends[src.count - 1]);
}

// Chip-width measurement for the radius mill: as long as the inner cylinder at the current centre
// height still removes material from this ray (tried on a scratch copy; the work is not touched),
// g_ToolMeasure.centerH goes up by 0.1 mm. The iteration cap guards against tool values that never
// clear the material.
void SearchCenterHeight(const ToolShape& tool, const RayContext& ray, RowFlags* flags)
{
    DexelSweepState* st = ray.state;
    DexelDirectionBlock* b = ray.block;
    for (int guard = 0; guard < 100000; guard++) {
        g_CheckFlags.chip = 0;
        const double radius = ComputeBullNoseOffset(tool.d, tool.r, g_ToolMeasure.centerH);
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

// Lower rounded edge of the disc. When the rounding radius equals the disc radius the edge is a
// sphere. Otherwise the cylinder inside the rounding is merged with the torus hull (the cylinder spans
// the whole disc when it has no straight side and both roundings are equal), and when the rounding is
// taller than half the disc, the hole of the torus is subtracted again.
void FindSlotLowerCorner(const ToolShape& tool, const RayContext& ray, IntervalList* lower)
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    const double v = g_CutBoundRadius;
    double t[2], s[2];
    if (g.cornerRadius != v) {
        const double len =
            (g.slotSideLength == 0.0 && g.bottomEdgeRadius == g.slotTopCornerRadius) ? tool.T1 : g.cornerRadius;
        if (IntersectLineWithToolCylinder(st->basePoint, n, g.bottomEdgeRadius, len, ray.c1, ray.c2, t, s) == 2)
            JoinHull(lower, t[0], t[1]);
        if (IntersectTorusHull(ray, st->basePoint, n, g.bottomEdgeRadius, g.cornerRadius, t) == 2)
            JoinHull(lower, t[0], t[1]);
    } else if (IntersectSphere(st->cornerCentrePoint, v, ray, t) == 2) {
        AddInterval(lower, t[0], t[1]);
    }
    if (lower->count > 0 && g.cornerRadius > tool.T1 / 2.0 &&
        IntersectLineWithToolCylinder(st->cornerCentrePoint, n, g.slotBoundingDiameter, g.cornerRadius, ray.c1, ray.c2,
                                      t, s) == 2)
        SubtractPlainInterval(lower->ends, &lower->count, t[0], t[1]);
}

// Side of the disc, cylindrical or conical. Returns 2 with the interval in t, or 0 on a miss. A cone
// is set up from its smaller end so that its radius increases along the direction it is built in.
int IntersectSlotSide(const ToolShape& tool, const RayContext& ray, double t[2])
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    double s[2];
    const bool shaped = g.cornerRadius != 0.0 || tool.c2 != 0.0 || (tool.D2 != 0.0 && tool.D2 != tool.d);
    if (!(g.slotSideLength > 0.0 && shaped))
        return IntersectLineWithToolCylinder(st->cornerCentrePoint, n, g.sideStartRadius, g.slotSideLength, ray.c1,
                                             ray.c2, t, s);
    double B[3];
    if (tool.D2 > tool.d) {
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

// Upper rounded edge of the disc, built the same way as the lower one.
void FindSlotUpperCorner(const ToolShape& tool, const RayContext& ray, IntervalList* upper)
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    double t[2], s[2];
    if (IntersectLineWithToolCylinder(st->sideStartPoint, n, g.slotTopCornerRadius, tool.c2, ray.c1, ray.c2, t, s) ==
        2)
        JoinHull(upper, t[0], t[1]);
    double B[3];
    PointOnAxis(st, g.slotTopCornerHeight - tool.c2, B);
    IntervalList torus;
    if (IntersectTorusHull(ray, B, n, g.slotTopCornerRadius, tool.c2, t) == 2) {
        AddInterval(&torus, t[0], t[1]);
        if (tool.c2 > tool.T1 / 2.0 &&
            IntersectLineWithToolCylinder(B, n, g.slotBoundingDiameter, tool.c2, ray.c1, ray.c2, t, s) == 2)
            SubtractPlainInterval(torus.ends, &torus.count, t[0], t[1]);
    }
    JoinListByHull(upper, torus);
}

// The whole disc: lower edge, side and upper edge merged into one interval, since the disc is solid
// between them. With no side and no roundings the disc is a sphere.
void FindSlotHeadStretch(const ToolShape& tool, const RayContext& ray, IntervalList* result)
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    double t[2];
    if (g.slotSideLength == 0.0 && g.bottomEdgeRadius == 0.0 && g.slotTopCornerRadius == 0.0) {
        if (IntersectSphere(st->cornerCentrePoint, g_CutBoundRadius, ray, t) == 2) AddInterval(result, t[0], t[1]);
        return;
    }
    IntervalList lower;
    if (g.cornerRadius > 0.0) FindSlotLowerCorner(tool, ray, &lower);
    *result = lower;
    if (IntersectSlotSide(tool, ray, t) == 2) {
        IntervalList joined;
        JoinListByHull(&joined, *result);
        JoinHull(&joined, t[0], t[1]);
        *result = joined;
    }
    if (tool.c2 > 0.0) {
        IntervalList upper;
        FindSlotUpperCorner(tool, ray, &upper);
        if (upper.count > 0) {
            IntervalList joined;
            JoinListByHull(&joined, *result);
            JoinListByHull(&joined, upper);
            *result = joined;
        }
    }
}

// Above the disc: a cylinder up to the neck height when the disc's top radius exceeds the neck's, a
// cylinder up to the cutting length when that radius differs from the shank's, otherwise the shank
// (unbounded above).
void FindSlotNeckStretch(const ToolShape& tool, const RayContext& ray, IntervalList* neck)
{
    const DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    double t[2], s[2];
    int count = 0;
    if (g.cuttingTopRadius > g.neckRadius) {
        if (tool.L2 > tool.T1 - tool.c2)
            count = IntersectLineWithToolCylinder(st->sideStartPoint, n, g.cuttingTopRadius,
                                                  tool.L2 - (tool.T1 - tool.c2), ray.c1, ray.c2, t, s);
    } else if (g.cuttingTopRadius != g.shankRadius) {
        if (g.cornerCentreHeight < tool.h)
            count = IntersectLineWithToolCylinder(st->cornerCentrePoint, n, g.cuttingTopRadius,
                                                  tool.h - g.cornerCentreHeight, ray.c1, ray.c2, t, s);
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
        coreCount = IntersectLineWithToolCylinder(st->basePoint, n, g.bottomEdgeRadius, tool.h, ray.c1,
                                                  ray.c2, core, s);
    double shank[2];
    int shankCount = 0;
    if (g.hasShank && flags->shank != 1) {
        shankCount = IntersectShank(tool, ray, shank);
        UpdateRowFlag(&flags->shank, shankCount == 2);
    }
    if (coreCount == 2 && shankCount == 2)
        JoinRule(core, shank, &rest);
    else if (coreCount == 2)
        AddInterval(&rest, core[0], core[1]);
    else if (shankCount == 2)
        AddInterval(&rest, shank[0], shank[1]);
    SubtractBodyIntervals(ray, rest, BodyCutOptions{false, true});
}

void CutTSlot(const ToolShape& tool, const RayContext& ray)
{
    IntervalList head;
    FindSlotHeadStretch(tool, ray, &head);
    SubtractBodyIntervals(ray, head, BodyCutOptions{false, true});
    IntervalList neck;
    FindSlotNeckStretch(tool, ray, &neck);
    SubtractBodyIntervals(ray, neck, BodyCutOptions{false, true});
}

void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags)
{
    DexelSweepState* st = ray.state;
    const ToolCutGeometry& g = *tool.g;
    const double* n = st->axisVector;
    double t[2], s[2];
    if (g_ChipWidthCheck == 1) {
        if (flags->radiusMill != 1) SearchCenterHeight(tool, ray, flags);
        g_CheckFlags.chip = 0;
    } else if (flags->radiusMill != 1) {
        const int count = IntersectLineWithShank(st->cornerBasePoint, n, tool.e, ray.c1, ray.c2, t, s);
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
            hasCore = g_ToolMeasure.centerH > tool.r;
            coreHeight = g_ToolMeasure.centerH - tool.r;
        } else {
            hasCore = tool.r < tool.f;
            coreHeight = tool.f - tool.r;
        }
        double core[2];
        const int coreCount = hasCore ? IntersectLineWithToolCylinder(st->basePoint, n, tool.e, coreHeight,
                                                                      ray.c1, ray.c2, core, s)
                                      : 0;
        // Taking the core out of the outer cylinder's interval trims one end or splits it in two.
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

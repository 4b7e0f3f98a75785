// A ball's column and shank found on its axis, and the cut of a ray whose sphere chord is known.
#include "simulation/kernel/ball_flat_cuts.h"

#include <cmath>

void FindAxialUpperParts(const ToolShape& tool, DexelDirectionBlock* block, AxialUpperParts* parts)
{
    const DexelSweepState* st = block->sweep;
    const ToolCutGeometry& g = *tool.g;
    const double* C = st->cornerCentrePoint;
    RayContext axis{};
    axis.block = block;
    axis.state = block->sweep;
    axis.c1 = C[0];
    axis.c2 = C[1];
    // The column's kind as IntersectColumn chooses it; met on the axis unless its height is empty.
    if (g.cuttingTopRadius > g.neckRadius || g.cuttingTopRadius != g.shankRadius)
        parts->columnKind = 1;
    else
        parts->columnKind = 2;
    if (IntersectColumn(tool, axis, C, g_CutBoundRadius, g.cornerCentreHeight, parts->column) != 2)
        parts->columnKind = 0;
    parts->columnBase[0] = C[0];
    parts->columnBase[1] = C[1];
    parts->columnRadius = g_CutBoundRadius;
    // R > sqrt(q), sqrt rounded to nearest: q at or below (R's lower neighbour)^2 less a relative
    // margin far above the rounding of the bound gives sqrt(q) <= that neighbour < R; q at or
    // above R^2 plus the margin gives sqrt(q) >= R.
    const double R = g_CutBoundRadius;
    parts->columnSurelyIn = -1.0;
    parts->columnSurelyOut = HUGE_VAL;
    if (R > 1e-100 && R < 1e100) {
        const double below = std::nextafter(R, 0.0);
        parts->columnSurelyIn = below * below * (1.0 - 1e-12);
        parts->columnSurelyOut = R * R * (1.0 + 1e-12);
    }
    parts->shankPossible = false;
    parts->shankBase[0] = st->shankBasePoint[0];
    parts->shankBase[1] = st->shankBasePoint[1];
    parts->shankRadius = g.shankRadius;
    if (g.hasShank) {
        axis.c1 = st->shankBasePoint[0];
        axis.c2 = st->shankBasePoint[1];
        parts->shankPossible = IntersectShank(tool, axis, parts->shank) == 2;
    }
}

void CutBallAfterSphere(const ToolShape& tool, const RayContext& ray, RowFlags* flags, int sphereCount,
                        const double sphere[2], bool belowUpperParts, const AxialUpperParts* axialParts)
{
    const DexelSweepState* st = ray.state;
    IntervalList list;
    if (sphereCount == 2) AddInterval(&list, sphere[0], sphere[1]);
    if (belowUpperParts) {
        if (flags->column != 1) UpdateRowFlag(&flags->column, false);
        if (tool.g->hasShank && flags->shank != 1) UpdateRowFlag(&flags->shank, false);
        SubtractBodyIntervals(ray, list, BodyCutOptions{false, true});
        return;
    }
    int columnCount, shankCount;
    double column[2], shank[2];
    if (axialParts) {
        IntersectAxialUpperParts(*axialParts, ray.c1, ray.c2, flags, &columnCount, column, &shankCount, shank,
                                 tool.g->hasShank);
        JoinUpperParts(&list, columnCount, column, shankCount, shank);
        SubtractBodyIntervals(ray, list, BodyCutOptions{false, true});
        return;
    }
    IntersectColumnAndShank(tool, ray, flags, st->cornerCentrePoint, g_CutBoundRadius, tool.g->cornerCentreHeight,
                            &columnCount, column, &shankCount, shank);
    JoinUpperParts(&list, columnCount, column, shankCount, shank);
    SubtractBodyIntervals(ray, list, BodyCutOptions{false, true});
}

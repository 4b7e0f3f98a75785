// The tool shape a sweep reads (with the reach of its body and the height of its corner's bound) and
// the column, shank and column-and-shank intersections of one ray.
#include "simulation/kernel/tool_shape.h"

#include <algorithm>

namespace {

// The farthest that any solid of a ball, flat, vertical or general tool with r >= 0 reaches from
// its axis: the largest radius of each of them.
double ComputeBodyReach(const ToolShape& s)
{
    const ToolCutGeometry& g = *s.g;
    double reach = std::max({g_CutBoundRadius, s.diameter / 2.0, g.maxCuttingRadius, g.cornerRadius,
                             g.bottomEdgeRadius + g.cornerRadius, g.cornerCentreOffset + g.cornerRadius,
                             g.sideStartRadius, g.tipFlatRadius, g.ovalRadialSemiAxis, g.cuttingTopRadius});
    if (g.bottomConeTangent > 0.0) reach = std::max(reach, g.tipFlatRadius + g.bottomConeHeight / g.bottomConeTangent);
    if (g.sideCotangent > 0.0)
        reach = std::max(reach, g.sideStartRadius + (g.sideEndHeight - g.sideStartHeight) / g.sideCotangent);
    if (g.hasShank) reach = std::max(reach, g.shankRadius);
    return reach;
}

// Height of the top of the column that IntersectColumn cuts (unbounded for the open column).
double ColumnTopHeight(const ToolShape& s)
{
    const ToolCutGeometry& g = *s.g;
    if (g.cuttingTopRadius > g.neckRadius) return s.edgeLength;
    if (g.cuttingTopRadius != g.shankRadius) return s.cuttingLength;
    return HUGE_VAL;
}

// Height of the corner torus's bounding cylinder for a ray that meets the column (see ToolShape).
// A torus point a quarter corner radius r above the corner centres lies at most
// r sqrt(15 / 16) beyond the corner's centre circle, so at least 0.03 r inside a column of radius
// >= the corner's outer radius that starts at or below the centres and ends above the torus.
double ComputeCornerBoundHeight(const ToolShape& s)
{
    const ToolCutGeometry& g = *s.g;
    const double r = g.cornerRadius;
    const double whole = 2.0 * r;
    if (!(r >= 1e-3) || !(g_CutBoundRadius >= g.bottomEdgeRadius + r) || !(g.sideEndHeight <= g.cornerCentreHeight) ||
        !(ColumnTopHeight(s) >= g.cornerCentreHeight + r))
        return whole;
    return 1.25 * r;
}

}  // namespace

ToolShape ReadToolShape()
{
    ToolShape s;
    s.type = g_CurrentTool.type;
    s.rayCut = GetToolTypeTraits(s.type).rayCut;
    s.cornerRadius = g_CurrentTool.cornerRadius;
    s.cuttingLength = g_CurrentTool.cuttingLength;
    s.diameter = g_CurrentTool.diameter;
    s.centreRadius = g_CurrentTool.cornerCentreRadius;
    s.centreHeight = g_CurrentTool.cornerCentreHeight;
    s.headLength = g_CurrentTool.headLength;
    s.upperCornerRadius = g_CurrentTool.secondRadius;
    s.topDiameter = g_CurrentTool.topDiameter;
    s.edgeLength = g_CurrentToolLengthRecord.lengths[1];
    s.lengthKind = g_CurrentToolLengthRecord.kind;
    s.g = &g_ToolCut;
    s.bodyReach = ComputeBodyReach(s);
    s.cornerBoundHeight = ComputeCornerBoundHeight(s);
    return s;
}

int IntersectColumn(const ToolShape& tool, const RayContext& ray, const double B[3], double R, double H, double t[2],
                    const ToolFrameRay* frame)
{
    const ToolCutGeometry& g = *tool.g;
    const double* n = ray.state->axisVector;
    double s[2];
    if (g.cuttingTopRadius > g.neckRadius) {
        if (!(H < tool.edgeLength)) return 0;
        return IntersectCylinderOnAxis(frame, B, n, R, tool.edgeLength - H, true, ray.c1, ray.c2, t, s);
    }
    if (g.cuttingTopRadius != g.shankRadius) {
        if (!(H < tool.cuttingLength)) return 0;
        return IntersectCylinderOnAxis(frame, B, n, R, tool.cuttingLength - H, true, ray.c1, ray.c2, t, s);
    }
    return IntersectCylinderOnAxis(frame, B, n, R, 0.0, false, ray.c1, ray.c2, t, s);
}

int IntersectShank(const ToolShape& tool, const RayContext& ray, double t[2], const ToolFrameRay* frame)
{
    if (!tool.g->hasShank) return 0;
    double s[2];
    return IntersectCylinderOnAxis(frame, ray.state->shankBasePoint, ray.state->axisVector, tool.g->shankRadius, 0.0,
                                   false, ray.c1, ray.c2, t, s);
}

void IntersectColumnAndShank(const ToolShape& tool, const RayContext& ray, RowFlags* flags, const double B[3], double R,
                             double H, int* columnCount, double column[2], int* shankCount, double shank[2],
                             const ToolFrameRay* frame)
{
    *columnCount = 0;
    *shankCount = 0;
    if (flags->column != 1) {
        *columnCount = IntersectColumn(tool, ray, B, R, H, column, frame);
        UpdateRowFlag(&flags->column, *columnCount == 2);
    }
    if (tool.g->hasShank && flags->shank != 1) {
        *shankCount = IntersectShank(tool, ray, shank, frame);
        UpdateRowFlag(&flags->shank, *shankCount == 2);
    }
}

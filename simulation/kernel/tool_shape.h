// The current tool as the sweeps read it (gathered once per sweep) and the solids of its body on one
// ray: the sphere, the column above the tip shape, the shank, the corner torus's hull, and the
// chords of the cylinders on the axis through a ray's quadratic.
#pragma once
#include <cmath>

#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_table.h"
#include "simulation/kernel/cut_ray_intersections.h"
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"

// The tool values the sweep reads, gathered once per sweep.
struct ToolShape {
    int type;
    int rayCut;           // ToolRayCut of the type (tool_types.h)
    double cornerRadius;  // as stored: negative for a hollow corner
    double cuttingLength;
    double diameter;
    double centreRadius;       // the record's corner-centre values; a radius mill's inner radius
    double centreHeight;       // and the height of its centre
    double headLength;         // T-slot cutter: height of the disc
    double upperCornerRadius;  // T-slot cutter: rounding of the disc's upper edge
    double topDiameter;        // T-slot cutter: diameter at the top of the disc (0: the diameter)
    double edgeLength;         // cutting-edge length of the length record (where the neck begins)
    int lengthKind;
    const ToolCutGeometry* g;
    double bodyReach;  // no solid of the body lies farther from the axis (bodies the sweep bounds)
    // Height of the corner torus's bounding cylinder for a ray that meets the column: the column
    // holds every torus point a quarter of the corner radius above the corner's centres with a
    // margin, so only the torus below can reach beyond the column. Twice the corner radius
    // (the whole torus) where the column does not cover it.
    double cornerBoundHeight;
};

// The tool values of the current tool and its cut geometry.
ToolShape ReadToolShape();

// Point tip + n x height in the block's axis order.
inline void PointOnAxis(const DexelSweepState* state, double height, double out[3])
{
    for (int k = 0; k < 3; k++) out[k] = state->basePoint[k] + state->axisVector[k] * height;
}

// Sphere chord of the ray at cross coordinates (c1, c2): q the squared cross distance from the
// centre.
inline int IntersectSphere(const double C[3], double R, double c1, double c2, double t[2])
{
    const double e1 = C[0] - c1;
    const double e2 = C[1] - c2;
    const double q = e1 * e1 + e2 * e2;
    if (!(q < R * R)) return 0;
    const double root = std::sqrt(R * R - q);
    t[0] = C[2] - root;
    t[1] = C[2] + root;
    return 2;
}

inline int IntersectSphere(const double C[3], double R, const RayContext& ray, double t[2])
{
    return IntersectSphere(C, R, ray.c1, ray.c2, t);
}

// The cutting part above the tip shape from base B at height H (capped or open column).
// frame, when set, is the ray's quadratic about the tip (SetUpToolFrameRay).
int IntersectColumn(const ToolShape& tool, const RayContext& ray, const double B[3], double R, double H, double t[2],
                    const ToolFrameRay* frame = nullptr);
// The shank (open cylinder up from the shank base), where the tool has one.
int IntersectShank(const ToolShape& tool, const RayContext& ray, double t[2], const ToolFrameRay* frame = nullptr);

// The stretch of the ray from its first crossing of the torus to its last; boundMet as for
// IntersectLineWithTorusInBound.
inline int IntersectTorusSpan(const RayContext& ray, const double B[3], const double n[3], double Rc, double Rt,
                              double t[2], bool boundMet = false)
{
    return IntersectLineWithTorusHullInBound(B, n, Rc, Rt, ray.c1, ray.c2, boundMet, t);
}

// Column and shank intersections under the row flags.
void IntersectColumnAndShank(const ToolShape& tool, const RayContext& ray, RowFlags* flags, const double B[3], double R,
                             double H, int* columnCount, double column[2], int* shankCount, double shank[2],
                             const ToolFrameRay* frame = nullptr);

// The chord of a cylinder on the tool axis (as IntersectCylinderOnAxis gives it, to the bit) in
// *low, *high; false where the ray misses it. Expanded in its caller, so the chord stays in
// registers: ends written to memory one by one and read back as a pair stall the load.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool
AxisCylinderChord(const ToolFrameRay* frame, const double B[3], const double n[3], double R, double len, bool capped,
                  const RayContext& ray, double* low, double* high, const AxisCylinderTerms* terms = nullptr)
{
    if (frame) {
        double sLow, sHigh;
        const int count = terms ? AxisCylinderChordWithTerms(*frame, *terms, len, capped, low, high, &sLow, &sHigh)
                                : AxisCylinderChordOnFrame(*frame, B, n, R, len, capped, low, high, &sLow, &sHigh);
        if (count >= 0) return count == 2;
    }
    double t[2], s[2];
    int count;
    if (n[2] == 0.0 && !(n[0] == 0.0 && n[1] == 0.0))
        count = CylinderChordAcrossAxis(B, n, R, len, capped, ray.c1, ray.c2, t, s);
    else
        count = capped ? IntersectLineWithToolCylinder(B, n, R, len, ray.c1, ray.c2, t, s)
                       : IntersectLineWithShank(B, n, R, ray.c1, ray.c2, t, s);
    if (count != 2) return false;
    *low = t[0];
    *high = t[1];
    return true;
}

// The column above base height H: whether the tool has one, capped at the neck or the top of the
// cutting part (capped, of length len) or open up the shank.
struct ColumnExtent {
    bool present, capped;
    double len;
};

inline ColumnExtent GetColumnExtent(const ToolShape& tool, double H)
{
    const ToolCutGeometry& g = *tool.g;
    if (g.cuttingTopRadius > g.neckRadius) return ColumnExtent{H < tool.edgeLength, true, tool.edgeLength - H};
    if (g.cuttingTopRadius != g.shankRadius) return ColumnExtent{H < tool.cuttingLength, true, tool.cuttingLength - H};
    return ColumnExtent{true, false, 0.0};
}

// IntersectColumn's chord through AxisCylinderChord (terms: the column's for the frame, or null).
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool
ColumnChord(const ToolShape& tool, const RayContext& ray, const ToolFrameRay* frame, const double B[3], double R,
            double H, double* low, double* high, const AxisCylinderTerms* terms = nullptr)
{
    const ColumnExtent column = GetColumnExtent(tool, H);
    if (!column.present) return false;
    return AxisCylinderChord(frame, B, ray.state->axisVector, R, column.len, column.capped, ray, low, high, terms);
}

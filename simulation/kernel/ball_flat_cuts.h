// The cuts of one ray by a ball, flat or vertical tool: the sphere (a ball's), the column and the
// shank joined into the ray's candidates, and for a ball along +Z the column and shank found once on
// the axis (they meet a Z-ray over their whole height or not at all).
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// Expanded in the sweep, as CutFlat is.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
CutBall(const ToolShape& tool, const RayContext& ray, RowFlags* flags)
{
    const DexelSweepState* st = ray.state;
    IntervalList list;
    double t[2];
    if (IntersectSphere(st->cornerCentrePoint, g_CutBoundRadius, ray, t) == 2) AddInterval(&list, t[0], t[1]);
    int columnCount, shankCount;
    double column[2], shank[2];
    ToolFrameRay frameValues;
    const ToolFrameRay* frame = SetUpRayFrame(ray, st->basePoint, st->axisVector, &frameValues);
    IntersectColumnAndShank(tool, ray, flags, st->cornerCentrePoint, g_CutBoundRadius, tool.g->cornerCentreHeight,
                            &columnCount, column, &shankCount, shank, frame);
    JoinUpperParts(&list, columnCount, column, shankCount, shank);
    SubtractBodyIntervals(ray, list, BodyCutOptions{false, true});
}

// AxialUpperParts (sweep_scratch.h): a ball's column and shank against the Z-rays along its axis.

// Whether a ball's column on its axis meets the Z-ray at (c1, c2) (a kind 1 column: the root only
// where the squares leave it open).
inline bool AxialColumnMeetsRay(const AxialUpperParts& parts, double c1, double c2)
{
    if (parts.columnKind == 0) return false;
    const double dx = parts.columnBase[0] - c1;
    const double dy = parts.columnBase[1] - c2;
    const double R = parts.columnRadius;
    const double q = dx * dx + dy * dy;
    if (parts.columnKind != 1) return q < R * R;
    if (q <= parts.columnSurelyIn) return true;
    if (q >= parts.columnSurelyOut) return false;
    return R > std::sqrt(q);
}

// Whether a ball's shank on its axis meets the Z-ray at (c1, c2).
inline bool AxialShankMeetsRay(const AxialUpperParts& parts, double c1, double c2)
{
    if (!parts.shankPossible) return false;
    const double dx = parts.shankBase[0] - c1;
    const double dy = parts.shankBase[1] - c2;
    return dx * dx + dy * dy < parts.shankRadius * parts.shankRadius;
}

// Row flags and chords of a ball's column and shank for a Z-ray at (c1, c2), as
// IntersectColumnAndShank gives them.
inline void IntersectAxialUpperParts(const AxialUpperParts& parts, double c1, double c2, RowFlags* flags,
                                     int* columnCount, double column[2], int* shankCount, double shank[2],
                                     bool hasShank)
{
    *columnCount = 0;
    *shankCount = 0;
    if (flags->column != 1) {
        const bool met = AxialColumnMeetsRay(parts, c1, c2);
        if (met) {
            column[0] = parts.column[0];
            column[1] = parts.column[1];
            *columnCount = 2;
        }
        UpdateRowFlag(&flags->column, met);
    }
    if (hasShank && flags->shank != 1) {
        const bool met = AxialShankMeetsRay(parts, c1, c2);
        if (met) {
            shank[0] = parts.shank[0];
            shank[1] = parts.shank[1];
            *shankCount = 2;
        }
        UpdateRowFlag(&flags->shank, met);
    }
}

// The chords of a ball's column and shank on its axis (a ball along +Z over the Z family).
void FindAxialUpperParts(const ToolShape& tool, DexelDirectionBlock* block, AxialUpperParts* parts);

// CutBall for a ray whose sphere chord the sweep has already found (sphereCount ends in sphere, as
// IntersectSphere gives them). With belowUpperParts the ray lies below the bases of the column and
// the shank, which then miss it: their row flags take the miss without intersecting them. With
// axialParts the column and shank are those found on the axis.
void CutBallAfterSphere(const ToolShape& tool, const RayContext& ray, RowFlags* flags, int sphereCount,
                        const double sphere[2], bool belowUpperParts, const AxialUpperParts* axialParts = nullptr);

// Expanded in the sweep, whose loop grows past what the compiler expands by itself.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
CutFlat(const ToolShape& tool, const RayContext& ray, RowFlags* flags)
{
    const DexelSweepState* st = ray.state;
    int columnCount, shankCount;
    double column[2], shank[2];
    ToolFrameRay frameValues;
    const ToolFrameRay* frame = SetUpRayFrame(ray, st->basePoint, st->axisVector, &frameValues);
    IntersectColumnAndShank(tool, ray, flags, st->basePoint, tool.diameter / 2.0, 0.0, &columnCount, column,
                            &shankCount, shank, frame);
    IntervalList list;
    JoinColumnAndShank(&list, columnCount, column, shankCount, shank);
    const bool verticalSingle = tool.type == TOOL_VERTICAL && list.count == 2;
    SubtractBodyIntervals(ray, list, BodyCutOptions{verticalSingle, true});
}

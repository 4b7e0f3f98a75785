// The LENGTH and CHIP checks on removed pieces and the paint bits of new ends, on the calling
// thread's position values (t_ToolAxisPlane, t_CutPoints); the merge of a thread's results into
// g_CheckFlags and g_ToolMeasure.
#include "simulation/kernel/cut_checks.h"

#include <cmath>

#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "simulation/checks/check_flags.h"
#include "simulation/kernel/thread_position.h"

namespace {

// Squared distance of the point with block coordinates (c1, c2, t) from the tool axis line
// through the corner-centre point (global order values of t_CutPoints and t_ToolAxisPlane).
double SquaredDistanceFromAxis(int cross1, int cross2, int rayAxis, double c1, double c2, double t)
{
    // The indices put the block coordinates back into global order: for example cross1 = 0, cross2
    // = 2, rayAxis = 1 gives p = (c1, t, c2).
    double p[3];
    p[cross1] = c1;
    p[cross2] = c2;
    p[rayAxis] = t;
    const double* c = t_CutPoints[0];
    const double v[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    // This is the component of v along the first three values of t_ToolAxisPlane; subtracting its
    // square from |v|^2 leaves the squared perpendicular part (Pythagoras).
    const double along = v[0] * t_ToolAxisPlane[0] + v[1] * t_ToolAxisPlane[1] + v[2] * t_ToolAxisPlane[2];
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - along * along;
}

}  // namespace

void TestPointsAgainstCylinder(int cross1, int cross2, int rayAxis, double c1, double c2, double t0, double t1,
                               unsigned char colour[2])
{
    // Each end is tested on its own, t0 into colour[0] and t1 into colour[1]; the bits are only
    // ever set, never cleared, so bits an earlier test raised stay.
    const double inner = g_ToolCut.innerRadiusSquared;
    if (SquaredDistanceFromAxis(cross1, cross2, rayAxis, c1, c2, t0) < inner) colour[0] |= 1;
    if (SquaredDistanceFromAxis(cross1, cross2, rayAxis, c1, c2, t1) < inner) colour[1] |= 1;
}

void CheckAxialDepth(int rayAxis, double rayPlane, const double* pieces, int pieceEndCount, CutCheckResults* results)
{
    // Mode 1 records the largest height, modes 2 and 3 only raise the flag, and any other value
    // does nothing, including the 0 that CutLengthCheck returns while the check is cleared.
    const int check = CutLengthCheck();
    if (check == 1) {
        for (int k = 0; k < pieceEndCount; k++) {
            // The running maximum starts at -HUGE_VAL after ClearCutCheckResults, so the first
            // piece end always sets it.
            const double height = HeightAboveTip(rayAxis, rayPlane, pieces[k]) / t_ToolAxisPlane[4];
            if (height > results->height) results->height = height;
        }
        return;
    }
    if (check == 2 || check == 3) {
        for (int k = 0; k < pieceEndCount; k++) {
            // The band limit t_ToolAxisPlane[5] is compared without the division, as in
            // TestPointsAgainstPlaneBand; one end beyond it is enough, so the scan stops there.
            if (HeightAboveTip(rayAxis, rayPlane, pieces[k]) > t_ToolAxisPlane[5]) {
                results->length = 1;
                return;
            }
        }
    }
}

void CheckRadialEngagement(int cross1, int cross2, int rayAxis, double c1, double c2, const double* pieces,
                           int pieceEndCount, CutCheckResults* results)
{
    for (int k = 0; k < pieceEndCount; k++) {
        const double q = SquaredDistanceFromAxis(cross1, cross2, rayAxis, c1, c2, pieces[k]);
        if (g_HeldCutContext.chipWidthCheck == 1) {
            // Negative q from rounding is clamped to 0 before the root; for example, a maximum
            // radius of 5 and an end 3 from the axis give a width of 2.
            const double width = g_ToolCut.maxCuttingRadius - std::sqrt(q > 0.0 ? q : 0.0);
            if (width > results->tipW) results->tipW = width;
        } else if ((g_HeldCutContext.chipWidthCheck == 2 || g_HeldCutContext.chipWidthCheck == 3) &&
                   q < g_ToolCut.innerRadiusSquared) {
            results->chip = 1;
        }
    }
}

void ClearCutCheckResults(CutCheckResults* results)
{
    results->length = 0;
    results->chip = 0;
    // -HUGE_VAL marks "nothing measured", so any real value beats it when MergeCutCheckResults
    // compares with >.
    results->height = -HUGE_VAL;
    results->tipW = -HUGE_VAL;
}

void MergeCutCheckResults(CutCheckResults* results)
{
    // Flags are only raised and maxima only grow, so merging several threads' results in any order
    // gives the same totals; clearing afterwards stops a second merge from counting them again.
    if (results->length) g_CheckFlags.length = 1;
    if (results->chip) g_CheckFlags.chip = 1;
    if (results->height > g_ToolMeasure.height) g_ToolMeasure.height = results->height;
    if (results->tipW > g_ToolMeasure.tipW) g_ToolMeasure.tipW = results->tipW;
    ClearCutCheckResults(results);
}

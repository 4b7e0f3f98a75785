// The checks a cut makes on the pieces it removes and the paint bits of the ends it makes: LENGTH
// (height above the tip), CHIP (distance from the axis), the cutting-length band and the inner
// cylinder, on the calling thread's position values. Each thread that cuts gathers its results
// apart; they are merged after the sweep.
#pragma once
#include <cmath>

#include "machine_setup/settings/display_settings.h"
#include "simulation/kernel/thread_position.h"

// 1 while the kernel cuts positions at which the part of the body at and above the cutting length
// holds no material (CutClearsCuttingLength): no end they remove can raise the LENGTH check (YES,
// STOP), so it is not made. Set on the calling thread between sweeps; the cutting threads read it.
extern int g_CutLengthCheckCleared;
// The LENGTH check the cut makes: its context's, or 0 while it is cleared.
inline int CutLengthCheck() { return g_CutLengthCheckCleared ? 0 : g_HeldCutContext.heightCheck; }

// Check results of one thread that cuts: flags raised and largest values measured, merged into
// g_CheckFlags and g_ToolMeasure after a sweep.
struct CutCheckResults {
    int length, chip;     // LENGTH and CHIP flags
    double height, tipW;  // largest height and chip width measured (-HUGE_VAL: none)
};
void ClearCutCheckResults(CutCheckResults* results);
// Raises the flags and the measured lengths by the results, then clears them.
void MergeCutCheckResults(CutCheckResults* results);

// Height of ray point t above the tip plane (times |n|).
inline double HeightAboveTip(int rayAxis, double rayPlane, double t)
{
    return std::fabs(t_ToolAxisPlane[rayAxis] * t + rayPlane);
}

// Bit 0 of colour[0] / colour[1] when end t0 / t1 lies above the cutting length. rayPlane is the
// tip plane's value at the ray's point t = 0: n . (that point) - n . tip.
inline void TestPointsAgainstPlaneBand(int rayAxis, double rayPlane, double t0, double t1, unsigned char colour[2])
{
    if (HeightAboveTip(rayAxis, rayPlane, t0) > t_ToolAxisPlane[5]) colour[0] |= 1;
    if (HeightAboveTip(rayAxis, rayPlane, t1) > t_ToolAxisPlane[5]) colour[1] |= 1;
}
// Bit 0 of a byte whose end lies nearer the axis (through the corner centre) than the inner radius.
void TestPointsAgainstCylinder(int cross1, int cross2, int rayAxis, double c1, double c2, double t0, double t1,
                               unsigned char colour[2]);
// LENGTH check on removed piece ends (by CutLengthCheck) into results.
void CheckAxialDepth(int rayAxis, double rayPlane, const double* pieces, int pieceEndCount, CutCheckResults* results);
// CHIP check on removed piece ends (by the CHIP-W check of the cut's context) into results.
void CheckRadialEngagement(int cross1, int cross2, int rayAxis, double c1, double c2, const double* pieces,
                           int pieceEndCount, CutCheckResults* results);

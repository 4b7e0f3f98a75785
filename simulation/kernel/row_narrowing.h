// The narrowing of a row to the rays a tool body can reach, and the padded chord of a ray that
// crosses the tool's axis obliquely, against which the material next to its split point is tested
// before any solid is intersected.
#pragma once
#include <algorithm>
#include <cmath>

#include "simulation/kernel/cutting.h"
#include "simulation/kernel/ray_material.h"
#include "work_model/dexel/direction_blocks.h"

// The rays of row i2 (first .. last of the family's range) that can pass the reach-chord test of a
// tool whose axis n crosses them obliquely (n[2] not 0): only those whose chord through the cylinder
// of radius P (the padded reach) around the axis line meets the grid's span along the rays (widened
// by a pitch, as the ranges are) on the tool's side of the tip plane (less planeMargin). With a, b2
// the ray's cross offsets from the tip and w = n[0] a + n[1] b2, the chord is centred at n[2] w / A
// with a half length of at most H, and every such condition bounds w linearly; the cylinder itself
// bounds a where n[1] is not 0, and the chord's reach onto the tool's side of the tip plane bounds
// it by the roots of a quadratic. Bounds widened far beyond their rounding, so every ray left out
// would fail the test. Leaves last < first when no ray can pass.
void NarrowObliqueRow(const DexelDirectionBlock* block, int i2, double P, double planeMargin, int* first, int* last);

// The rays of row i2 (first .. last of the family's range) that can pass the tests of a tool whose
// axis n lies across them (n[2] = 0): a ray at height w = n[0] a + n[1] b2 above the tip (a, b2 its
// cross offsets from it) is passed over below the tip plane (w < -planeMargin) and, where reach
// is set, outside the cylinder of radius P around the axis (|n[1] a - n[0] b2| >= P, the ray's
// distance from the axis line). Both bound a linearly; bounds found only where the axis component
// they divide by is not tiny, and widened far beyond the rounding of the rays' own tests, so every
// ray left out would fail them. Leaves last < first when no ray can pass.
void NarrowAcrossRow(const DexelDirectionBlock* block, int i2, double P, double planeMargin, bool reach, int* first,
                     int* last);

// The chord [*low, *high] of a ball's reach cylinder above its upper parts' base (upper: the ray
// meets that part) hulled with the chord of its padded sphere, of square distance sphereQ from the
// ray and centred at centre along it. False when the ray meets neither.
inline bool HullWithPaddedSphere(bool upper, double sphereQ, double paddedSphere, double centre, double* low,
                                 double* high)
{
    if (sphereQ < paddedSphere * paddedSphere) {
        const double half = std::sqrt(paddedSphere * paddedSphere - sphereQ);
        *low = upper ? std::min(*low, centre - half) : centre - half;
        *high = upper ? std::max(*high, centre + half) : centre + half;
        return true;
    }
    return upper;
}

// The padded chord of a ray crossing a tool's axis obliquely, as SweepRow tests it against the
// material next to its split point (heights relative to the tip).
struct ObliqueChord {
    bool up;  // n[2] > 0
    double onLimit, centre, halfSquared, split;
    double sphereCentre, sphereHalfSquared;  // the padded sphere's chord (none: 0 half square)
    double margin;
};

// True when the material's last exit at or below the split point (exit; -inf: none) lies below the
// chord and its first entry above it (entry; +inf: none) above the chord, on squares, less the
// margin. Every comparison grows monotonically false toward the chord, so bounds of the exit from
// above and of the entry from below that pass pass for the material too.
// The part of it below the split point, without the sphere.
inline bool ExitClearBelowObliqueChord(const ObliqueChord& c, double exit)
{
    const double below = c.centre - exit - c.margin;
    return (c.up && exit <= c.onLimit - c.margin) || (below > 0.0 && below * below >= c.halfSquared);
}

inline bool MaterialClearOfObliqueChord(const ObliqueChord& c, double exit, double entry)
{
    bool clearBelow = ExitClearBelowObliqueChord(c, exit);
    if (c.sphereHalfSquared > 0.0) {
        const double sphereBelow = c.sphereCentre - exit - c.margin;
        clearBelow = clearBelow && sphereBelow > 0.0 && sphereBelow * sphereBelow >= c.sphereHalfSquared;
    }
    const double above = entry - c.centre - c.margin;
    bool clearAbove = entry > c.split &&
                      ((!c.up && entry >= c.onLimit + c.margin) || (above > 0.0 && above * above >= c.halfSquared));
    if (c.sphereHalfSquared > 0.0) {
        const double sphereAbove = entry - c.sphereCentre - c.margin;
        clearAbove = clearAbove && sphereAbove > 0.0 && sphereAbove * sphereAbove >= c.sphereHalfSquared;
    }
    return clearBelow && clearAbove;
}

// The material next to the split point (the last exit at or below it, the first entry above it)
// against the oblique chord: -1 where it lies clear of the chord, the ray's known empty stretch (if
// it has a summary) kept; else the index of the first exit above the split point.
__attribute__((always_inline)) inline int MaterialNextToSplitOrClear(const ObliqueChord& chord, const double* material,
                                                                     int count, double tipT, double splitPoint,
                                                                     float* gap)
{
    const int j = FindFirstMaterialExitAbove(material, count, splitPoint);
    const double exit = j >= 2 ? material[j - 1] - tipT : -HUGE_VAL;
    const double entry = j < count ? material[j] - tipT : HUGE_VAL;
    if (!MaterialClearOfObliqueChord(chord, exit, entry)) return j;
    if (gap) KeepKnownGap(gap, material, count, j);
    return -1;
}

// The rays of a row of Z-rays under a tool along +Z that lie within the reach of its axis (the square
// of the reach's radius, widened, in outsideReach; dy the row's offset from the axis), found from the
// reach circle's chord in the row widened by two nodes (the tests of each ray stay the exact ones):
// *low1 .. *high1 narrowed; false where no ray of the row lies within the reach.
__attribute__((always_inline)) inline bool NarrowRowToReach(const DexelDirectionBlock* block, double outsideReach,
                                                            double dy, int* low1, int* high1)
{
    const DexelSweepState* st = block->sweep;
    const double rest = outsideReach - dy * dy;
    if (rest < 0.0) return false;  // dx^2 + dy^2 >= dy^2 > the reach's square for every ray of the row
    const double half = std::sqrt(rest);
    // A product with the reciprocal, found beside the root, rather than two quotients after it: the
    // two nodes of widening hold its rounding.
    const double origin = block->crossCoordinates1[0], inversePitch = 1.0 / block->pitch;
    const double first = std::floor((st->basePoint[0] - half - origin) * inversePitch) - 2.0;
    const double last = std::ceil((st->basePoint[0] + half - origin) * inversePitch) + 2.0;
    if (first > double(*low1) && first <= double(*high1)) *low1 = int(first);
    if (last < double(*high1) && last >= double(*low1)) *high1 = int(last);
    return true;
}

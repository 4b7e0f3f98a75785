// Searches of a ray's material ends (ascending, entry-exit pairs) that the sweeps make before they
// cut: the first interval whose exit lies above a point, whether material lies in a stretch, and
// the clearance of the material next to a point, keeping the ray's known empty stretch.
#pragma once
#include <algorithm>
#include <cmath>

#include "simulation/kernel/ray_summaries.h"

// Index of the first of the n material ends' intervals whose exit lies above a (n when none) by a
// binary search over the exits (for long rays).
inline int SearchFirstMaterialExitAbove(const double* material, int n, double a)
{
    int low = 0, high = n / 2;  // interval indices
    while (low < high) {
        const int middle = (low + high) / 2;
        if (material[2 * middle + 1] <= a)
            low = middle + 1;
        else
            high = middle;
    }
    return 2 * low;
}

// Index of the first of the n material ends' intervals whose exit lies above a (n when none): a
// scan for short rays, a binary search over the exits of long ones.
inline int FindFirstMaterialExitAbove(const double* material, int n, double a)
{
    if (n <= 16) {
        int j = 0;
        while (j < n && material[j + 1] <= a) j += 2;
        return j;
    }
    return SearchFirstMaterialExitAbove(material, n, a);
}

// A ray's known empty stretch once its material next to a point was found clear of a chord: from
// the last exit at or below the point (j - 1) to the first entry above it (j), rounded inward.
__attribute__((always_inline)) inline void KeepKnownGap(float* gap, const double* material, int count, int j)
{
    gap[0] = j >= 2 ? TopBound(material[j - 1]) : -HUGE_VALF;
    gap[1] = j < count ? FloatAtOrBelow(material[j]) : HUGE_VALF;
}

// The known empty stretch of a ray without material: all of it.
__attribute__((always_inline)) inline void KeepEmptyRayGap(float* gap)
{
    gap[0] = -HUGE_VALF;
    gap[1] = HUGE_VALF;
}

// The material next to a point of a ray across the axis against the chords around it: -1 where it
// lies farther from the point, less the margin offset, than the chords reach (halfSquared: the
// square of their longest half), the ray's known empty stretch (if it has a summary) kept; else the
// index of the first exit above the point.
__attribute__((always_inline)) inline int MaterialNextToPointOrClear(const double* material, int count, double point,
                                                                     double offset, double halfSquared, float* gap)
{
    const int j = FindFirstMaterialExitAbove(material, count, point);
    double distance = HUGE_VAL;
    if (j < count) distance = material[j] - point;
    if (j >= 2) distance = std::min(distance, point - material[j - 1]);
    const double clear = distance - offset;
    if (!(clear > 0.0 && clear * clear > halfSquared)) return j;
    if (gap) KeepKnownGap(gap, material, count, j);
    return -1;
}

// True when the ray has material with an exit above a and an entry below b: what a subtraction of
// [a, b] would remove something from.
inline bool MaterialBetween(const double* material, int n, double a, double b)
{
    if (!(a < b) || !(b > material[0]) || !(a < material[n - 1])) return false;
    const int j = FindFirstMaterialExitAbove(material, n, a);
    return j < n && material[j] < b;
}

// The index of FindFirstMaterialExitAbove(material, n, a) from j, that of a point p: the scan goes
// down from j where a <= p, up from it otherwise (most rays find it at j or next to it).
inline int FindFirstMaterialExitAboveFrom(const double* material, int n, double a, double p, int j)
{
    if (a <= p) {
        while (j >= 2 && material[j - 1] > a) j -= 2;
    } else {
        while (j < n && material[j + 1] <= a) j += 2;
    }
    return j;
}

// MaterialBetween with the search started from the index j of a point p
// (FindFirstMaterialExitAbove(material, n, p)). Where a lies at or below p, the first exit above a
// belongs to interval j or an earlier one, whose entry lies at or below j's: an entry of j below b
// answers without the search (as it does for most rays, whose chord holds p).
inline bool MaterialBetweenFrom(const double* material, int n, double a, double b, double p, int j)
{
    if (!(a < b) || !(b > material[0]) || !(a < material[n - 1])) return false;
    if (a <= p && j < n && material[j] < b) return true;
    const int k = FindFirstMaterialExitAboveFrom(material, n, a, p, j);
    return k < n && material[k] < b;
}

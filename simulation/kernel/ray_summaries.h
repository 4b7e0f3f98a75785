// The kernel's summaries of the work's rays, which let a sweep pass over rays without loading their
// ends: per Z-ray a float at or above its material top, per X- and Y-ray a stretch known to hold no
// material. The kernel's cuts keep them; any other change of ray storage moves the storage
// generation, and the next sweep makes them anew.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "work_model/dexel/dexel_intervals.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/work_model.h"

// The summaries the current sweep reads: hung on the families by AttachTopSummary and
// AttachGapSummary on the calling thread before the sweep's threads start; the threads then write
// the entries of the rays they cut (each ray is cut by one thread) and nothing else.
struct RaySummaryView {
    // The counts of the Z family whose rays the top summary describes (null: none; the workers cut
    // copies of the blocks, so the family is known by its arrays), and its entries.
    const int32_t* topCounts = nullptr;
    float* tops = nullptr;
    // Per family (X, Y): the counts the gap summary describes (null: none) and its entries.
    const int32_t* gapCounts[2] = {nullptr, nullptr};
    float* gapEntries[2] = {nullptr, nullptr};
};
extern RaySummaryView g_RaySummaries;

// The least float at or above top (NaN stays NaN, so every comparison with it fails). Branch-free
// for a nonzero top within the floats' range, of either sign (a work below its origin has negative
// tops, and a gap's high bound is taken as the negated bound of its negation): the nearest float,
// one step up when it lies below, which for a negative float is one step down in its bits.
inline float TopBound(double top)
{
    if (std::fabs(top) < double(FLT_MAX) && top != 0.0) {
        float bound = float(top);
        uint32_t bits;
        std::memcpy(&bits, &bound, sizeof bits);
        const uint32_t below = uint32_t(double(bound) < top), negative = bits >> 31;
        bits += (below ^ (0u - negative)) + negative;  // +below, or -below for a negative float
        std::memcpy(&bound, &bits, sizeof bound);
        return bound;
    }
    if (top >= double(FLT_MAX)) return HUGE_VALF;
    if (top < -double(FLT_MAX)) return -FLT_MAX;
    if (!(top == top)) return NAN;
    // Zero or negative: the nearest float, toward zero by one step when it lies below.
    float bound = float(top);
    if (double(bound) < top) {
        uint32_t bits;
        std::memcpy(&bits, &bound, sizeof bits);
        bits -= 1;  // bound < top <= 0: bound is negative and nonzero
        std::memcpy(&bound, &bits, sizeof bound);
    }
    return bound;
}

// RayTopBound of a ray beyond its slots.
float RayTopBoundBeyondSlots(const DexelDirectionBlock* b, int d);
inline float RayTopBound(const DexelDirectionBlock* b, int d)
{
    const int n = b->counts[d];
    if (n <= 0) return -HUGE_VALF;
    if (n > b->capacity) return RayTopBoundBeyondSlots(b, d);
    return TopBound(b->ends[size_t(d) * size_t(b->capacity) + size_t(n - 1)]);
}

// The greatest float at or below x (-inf for NaN, which then never bounds a gap).
inline float FloatAtOrBelow(double x)
{
    if (!(x == x)) return -HUGE_VALF;
    return -TopBound(-x);
}

// Makes the top summary describe the Z block's current rays (building it when the storage changed
// since) and hangs it on the block for the sweep that follows.
void AttachTopSummary(const DexelDirectionBlock* block);
// Makes the gap summary describe the X or Y block's current rays (starting anew when the storage
// changed since) and hangs it on the block for the sweep that follows.
void AttachGapSummary(const DexelDirectionBlock* block);
// Releases both summaries (the next sweep makes them anew).
void ReleaseRaySummaries();

// The kernel's summary of the material tops of the work's Z-rays (per ray a float at or above its
// highest end, -inf for an empty ray), or null when it does not describe the work's current Z-rays
// as they are now (the next sweep builds it anew). For tests.
const float* GetZTopSummaryForTest(const WorkModel* work);
// The kernel's known empty stretches of the work's X-rays (family 0) or Y-rays (family 1): per ray
// a low and a high float bounding a stretch without material (low > high where none is known), or
// null when they do not describe the family's current rays. For tests.
const float* GetGapSummaryForTest(const WorkModel* work, int family);

// What the sweeps of the rows across the axis of a ball, flat or vertical tool share: the cylinders
// on the axis as a row sees them, a position's values for every row of a family, a row's values for
// its rays, the narrowing of a row to the rays a radicand can reach, and the cut of one ray as a
// row's loop cuts it (sweep_row_across_axis.cpp cuts the rows of one position, sweep_row_runs.cpp
// the rows of a run of positions ray by ray).
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "simulation/kernel/ball_flat_cuts.h"
#include "simulation/kernel/row_sweeps.h"

// Rays across the axis of a tool whose axis lies along cross axis h of the family (n[h] = +-1): a
// ray meets each cylinder on the axis at one height, in the chord of the cylinder's circle there.
// One such cylinder (capped or open) or none, as IntersectColumn and IntersectShank choose it.
struct AcrossCylinder {
    int kind;  // 0: none, 1: capped at height len above its base, 2: open
    const double* B;
    double R, len;
};

// Cylinder s on the rays of one row (cross coordinate c2): the squared half chord of its circle
// on a ray at c1 (not above 0 where the ray misses it), with the arithmetic of the plain capped and
// open routines for such an axis, so that its chord s.B[2] -+ the root is theirs, bit for bit. The
// row fixes the height (axis along cross axis 2) or the circle's radicand (along cross axis 1).
struct AcrossRowCylinder {
    int kind;            // 0: never met in the row
    bool alongRow;       // axis along cross axis 1: the height varies from ray to ray
    double B0, nh, len;  // base's cross 1 coordinate, axis component, capped length
    double radicand;     // axis along cross axis 1: the row's radicand
    double RR;           // R^2
    double radius;       // sqrt(R^2): the half width of its circle on the rows (axis across them)
};

// What SetUpAcrossRow gives every row of a position before the row's own values.
inline AcrossRowCylinder StartAcrossRows(const AcrossCylinder& s, int h, double nh)
{
    const double RR = s.R * s.R;
    return AcrossRowCylinder{s.kind, h == 0, s.B[0], nh, s.len, 0.0, RR, s.kind != 0 && h != 0 ? std::sqrt(RR) : 0.0};
}

__attribute__((always_inline)) inline AcrossRowCylinder SetUpAcrossRow(const AcrossCylinder& s,
                                                                       const AcrossRowCylinder& position, int h,
                                                                       double nh, double c2)
{
    AcrossRowCylinder r = position;
    if (s.kind == 0) return r;
    if (h == 0) {
        const double e = s.B[1] - c2;
        r.radicand = r.RR - e * e;  // the same product StartAcrossRows kept
    } else {
        // -(B - c) / nh for nh = +-1 is the open routine's difference, rounded alike.
        const double height = nh > 0.0 ? c2 - s.B[1] : s.B[1] - c2;
        if (height < 0.0 || (s.kind == 1 && height > s.len)) r.kind = 0;
    }
    return r;
}

inline double AcrossRadicand(const AcrossRowCylinder& r, double c1)
{
    if (r.kind == 0) return 0.0;
    if (r.alongRow) {
        const double height = r.nh > 0.0 ? c1 - r.B0 : r.B0 - c1;
        if (height < 0.0 || (r.kind == 1 && height > r.len)) return 0.0;
        return r.radicand;
    }
    const double e = r.B0 - c1;
    return r.RR - e * e;
}

// AcrossRadicand without a branch on the ray's height (the row's kind and axis are alike for every ray,
// the heights are not): the same value, or 0 where AcrossRadicand gives 0.
inline double AcrossRadicandOfRay(const AcrossRowCylinder& r, double c1)
{
    if (r.kind == 0) return 0.0;
    if (r.alongRow) {
        const double height = r.nh > 0.0 ? c1 - r.B0 : r.B0 - c1;
        const bool met = !(height < 0.0) & !((r.kind == 1) & (height > r.len));
        return met ? r.radicand : 0.0;
    }
    const double e = r.B0 - c1;
    return r.RR - e * e;
}

// Whether a ray's known empty stretch (gap: low, high) clears the chords around the tip on squares:
// the stretch lies within the material's gap around the tip (when it holds the tip), so where it
// clears the chords' longest half (most: its square) by the margin offset, the material does.
inline bool GapClearsChords(const float* gap, double tipT, double offset, double most)
{
    const double known = std::min(tipT - double(gap[0]), double(gap[1]) - tipT);
    const double knownClear = known - offset;
    return (knownClear > 0.0) & (knownClear * knownClear > most);
}

// The ends of ray d of a row's loops (count ends): in its slots or, for a family that is not compact,
// in the separate block its slots point to, both read here; a compact family's ray beyond its slots
// goes out of line.
__attribute__((always_inline)) inline double* AcrossRayEnds(DexelDirectionBlock* block, double* ends, int capacity,
                                                            int d, int count, CutScratch* scratch)
{
    double* slots = ends + size_t(d) * size_t(capacity);
    if (count <= capacity) return slots;
    if (IsDexelCompactCapacity(capacity)) return GetRayEndsBeyondSlots(block, capacity, d, scratch);
    return ReadDexelSlotsAddress<double>(slots);
}

// The chord around centre of a radicand AcrossRadicand or the sphere's gives.
inline int ChordOfRadicand(double centre, double radicand, double t[2])
{
    if (!(radicand > 0.0)) return 0;
    const double root = std::sqrt(radicand);
    t[0] = centre - root;
    t[1] = centre + root;
    return 2;
}

struct AcrossPosition;

// The values of a row across the axis that the loops over its rays read.
struct AcrossRowRays {
    const AcrossPosition* position;  // what the rows of the position share
    DexelDirectionBlock* block;
    int i2;
    CutScratch* scratch;
    std::vector<double>* volumeTerms;
    int* endCount;
    const int32_t* counts;  // the row's counts
    const double* x;        // the rays' cross coordinates along the row
    const double* C;        // the corner centre (a ball's sphere centre)
    double RR, e22;         // the sphere's squared radius and squared offset from the row
    double tipT, offset;    // the tip along the rays; the margin of the tests on squares
    float* gaps;            // the row's known empty stretches (null: none)
    int low1, high1;        // the rays to visit
};

// The values of one row of rays across a tool's axis that a ray's cut needs, read once per row:
// after a ray's attribute bytes are stored the compiler would read every value again from memory.
struct AcrossRowCut {
    DexelDirectionBlock* block;
    CutScratch* scratch;
    std::vector<double>* volumeTerms;
    int* endCount;
    int i2;
    double c2;
    float* tops;     // the row's entries in the top summary (null: none)
    double tipT;     // the tip's coordinate along the rays
    double rowArea;  // the pitch squared, halved where the row lies on the grid's side
    int lastCell1;   // the last cell along cross axis 1: rays 0 and this weigh half
    // The tip plane's value on the ray at c1 is (plane1 c1 + plane2) + plane3, as SetUpRay finds it.
    double plane1, plane2, plane3;
    // ChooseBodyColourOnRay without the cylinder test: the ends' colours, and where bandTest
    // holds, bit 0 set on an end whose height above the tip (HeightAboveTip) exceeds band.
    uint8_t colour[2];
    bool bandTest;
    bool levelRays;  // heightFactor is 0: both ends lie at the plane's height (0 t + plane is plane, or a zero)
    double heightFactor, band;
    int32_t tag[2];    // the new ends' line tags
    bool heightCheck;  // the LENGTH check runs on removed pieces
    bool chipCheck;    // the CHIP check runs on removed pieces of a vertical single candidate
    // The box this thread marked last as the row sees it (read again after anything that may
    // mark): boxHoldsRow where it is the block's and holds the row's cross 2 blocks; a span within
    // [boxLow, boxHigh] of a ray whose cross 1 blocks lie in boxFirst1 .. boxLast1 lies in it.
    bool boxHoldsRow;
    int boxFirst1, boxLast1;
    double boxLow, boxHigh;
};

// The box this thread marked last, as the row sees it.
inline void ReadRowBox(AcrossRowCut* row)
{
    const CutScratch::MarkedBox& box = row->scratch->lastBox;
    const DexelDirectionBlock* b = row->block;
    row->boxHoldsRow =
        box.block == b && b->crossLowerBlock2[row->i2] >= box.first2 && b->crossUpperBlock2[row->i2] <= box.last2;
    row->boxFirst1 = box.first1;
    row->boxLast1 = box.last1;
    row->boxLow = box.low;
    row->boxHigh = box.high;
}

// What every row of one family shares at the position a thread cuts, found at its first row there
// (the thread's tasks cut many rows at each position). A thread's own start zeroed: no sweep is
// number 0, as the sweeps count from 1.
struct AcrossPosition {
    uint64_t sweep;  // the sweep (g_SweepSerial) and the position (t_PositionIndex) found for
    int index;
    bool across;  // the rows lie across the tool's axis (CutsAcrossAxis): the rest is set
    int h;        // the cross axis the tool's axis lies along, and its component there
    double nh;
    bool ball;
    AcrossCylinder column, shank;
    AcrossRowCylinder columnRows, shankRows;  // each as every row starts it (StartAcrossRows)
    double R, offset, inversePitch;
    float* gaps;          // the family's known empty stretches (null: none)
    double planeFactor2;  // the tip plane's factor of cross axis 2
    AcrossRowCut cut;     // a row's cut values, but for the row's own
};

// Where std::lower_bound (below: true) or std::upper_bound (false) of v lies among the ascending node
// coordinates x[first] .. x[last], found from v's place on the grid (inversePitch: 1 / its pitch) and
// a short walk over the same comparisons: the same index from any first guess, without a search's
// branches per row.
inline int BoundOnGrid(const double* x, int first, int last, double inversePitch, double v, bool below)
{
    const double estimate = (v - x[0]) * inversePitch;
    int i = first;
    if (!(estimate >= double(first)))
        i = first;
    else if (!(estimate <= double(last + 1)))
        i = last + 1;
    else
        i = int(estimate);
    if (below) {
        while (i > first && !(x[i - 1] < v)) i--;
        while (i <= last && x[i] < v) i++;
    } else {
        while (i > first && v < x[i - 1]) i--;
        while (i <= last && !(v < x[i])) i++;
    }
    return i;
}

// The rays that can have a radicand lie within the hull of the sphere's circle on the row, the
// cylinders' circles (axis across the row) or their heights (axis along the row, where the row's
// circle has a radicand), each widened by a margin far above the rounding of the radicands; the rays
// beyond it are passed over unread: *low1 .. *high1 narrowed to them. False where no ray can have one.
inline bool NarrowAcrossRowToRadicands(const DexelDirectionBlock* block, double inversePitch, bool ball,
                                       const double* C, double R, double e2, const AcrossRowCylinder& rowColumn,
                                       const AcrossRowCylinder& rowShank, int* low1, int* high1)
{
    if (!(*low1 <= *high1)) return true;
    double low = HUGE_VAL, high = -HUGE_VAL;
    bool known = true;
    auto widen = [&](double a, double b, double scale) {
        const double margin = 1e-6 * (1.0 + scale);
        if (!(a - margin <= b + margin)) known = false;
        low = std::min(low, a - margin);
        high = std::max(high, b + margin);
    };
    if (ball && e2 * e2 < R * R)
        widen(C[0] - std::sqrt(R * R - e2 * e2), C[0] + std::sqrt(R * R - e2 * e2), std::fabs(C[0]) + R);
    else if (ball && !(e2 * e2 >= R * R))
        known = false;
    for (const AcrossRowCylinder* r : {&rowColumn, &rowShank}) {
        if (r->kind == 0) continue;
        if (!r->alongRow) {
            widen(r->B0 - r->radius, r->B0 + r->radius, std::fabs(r->B0) + r->radius);
        } else if (r->radicand > 0.0) {
            const bool up = r->nh > 0.0;
            const double length = r->kind == 1 ? r->len : HUGE_VAL;
            widen(up ? r->B0 : r->B0 - length, up ? r->B0 + length : r->B0,
                  std::fabs(r->B0) + (r->kind == 1 ? r->len : 0.0));
        }
    }
    if (!known) return true;
    if (!(low <= high)) return false;
    const double* x = block->crossCoordinates1;
    *low1 = BoundOnGrid(x, *low1, *high1, inversePitch, low, true);
    *high1 = BoundOnGrid(x, *low1, *high1, inversePitch, high, false) - 1;
    return true;
}

// A cylinder whose axis lies along the row gives the row's radicand to the rays at its heights
// (AcrossRadicand): where that radicand is not positive, or every ray of low1 .. high1 lies below
// the cylinder's base, it gives no ray a chord nor a largest radicand above the sphere's.
inline bool CylinderMeetsRays(const AcrossRowCylinder& r, const double* x, int low1, int high1)
{
    if (r.kind == 0) return false;
    if (!r.alongRow || !(low1 <= high1)) return true;
    if (r.radicand <= 0.0) return false;
    return r.nh > 0.0 ? !(x[high1] - r.B0 < 0.0) : !(r.B0 - x[low1] < 0.0);
}

// The position's values for every row of the block's family, at the position whose state block->sweep
// is and whose values the calling thread holds (thread_position.h).
void SetUpAcrossPosition(const ToolShape& tool, DexelDirectionBlock* block, AcrossPosition* p);
// A row's cut values: the position's and the row's own (rays: the row's values).
void SetUpAcrossRowCut(AcrossRowCut* row, const AcrossRowRays& rays);

// What a row across the axis gives its rays at one position (the position's state st, its values p):
// the row's values, the cylinders as the row sees them and whether only the sphere of a ball meets
// its rays. False where no ray of the row can meet the tool. Its removed volumes go to volumeTerms,
// its removed ends to endCount.
struct AcrossRowSetUp {
    AcrossRowRays rays;
    AcrossRowCylinder column, shank;
    bool sphereOnly;
};
bool SetUpAcrossRowOfPosition(const AcrossPosition& p, DexelDirectionBlock* block, const DexelSweepState* st, int i2,
                              CutScratch* scratch, std::vector<double>* volumeTerms, int* endCount,
                              AcrossRowSetUp* row);

// Cuts ray i1 of a row at one position as the row's loops cut it, the tests of the first pass
// included (cut: the row's cut values, set up here at its first use: block null until then).
void CutAcrossRayOfRow(const ToolShape& tool, const AcrossRowSetUp& row, AcrossRowCut* cut, int i1);

// The sweep of one row of rays by any tool body: the row's values found once, the rays the reach,
// the summaries and the padded chords leave open visited, and each of them cut by its tool's cut.
#include <algorithm>
#include <cmath>

#include "simulation/kernel/ball_flat_cuts.h"
#include "simulation/kernel/contact_depth.h"
#include "simulation/kernel/general_cuts.h"
#include "simulation/kernel/row_narrowing.h"
#include "simulation/kernel/row_sweeps.h"
#include "simulation/kernel/special_tool_cuts.h"
#include "simulation/kernel/summary_bit_tests.h"

namespace {

// Every solid of a bounded body lies on or above its tip plane, less this margin (far above the
// rounding of the solids' own tests).
const double kPlaneMargin = 1e-4;

// The summary bit tests of a row's rays first .. last (at most 64): on the Z-rays' tops or the X-
// and Y-rays' known empty stretches crossing the axis obliquely (the oblique tests keep the chords
// of the rays they leave open in values), else across it; four rays at a time where the processor
// allows it.
inline uint64_t RowOpenBits(bool fourLanes, bool obliqueBits, bool gapBits, const ObliqueRowTest& oblique,
                            const AcrossRowTest& across, int first, int last, ObliqueChordValues* values)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (fourLanes)
        return obliqueBits ? ObliqueSummaryOpenBitsFour(oblique, first, last, values)
               : gapBits   ? ObliqueGapOpenBitsFour(oblique, first, last, values)
                           : AcrossGapOpenBitsFour(across, first, last);
#else
    (void)fourLanes;
#endif
    return obliqueBits ? ObliqueSummaryOpenBits(oblique, first, last, values)
           : gapBits   ? ObliqueGapOpenBits(oblique, first, last, values)
                       : AcrossGapOpenBits(across, first, last);
}

// True when SweepRow queues the tool's cuts (QueueGeneralCut).
inline bool CutsQueued(const ToolShape& tool)
{
    switch (static_cast<ToolRayCut>(tool.rayCut)) {
    case TOOL_CUT_BALL:
    case TOOL_CUT_FLAT:
    case TOOL_CUT_T_SLOT:
    case TOOL_CUT_RADIUS: return false;
    case TOOL_CUT_PROFILE:
    case TOOL_CUT_BODY: return tool.cornerRadius >= 0.0;
    }
    return false;
}

// The values SweepRow hands to SweepOpenRaysQueued for a row whose rays the summary bit tests visit.
struct OpenBitsRow {
    const ObliqueRowTest* obliqueTest;  // the X-, Y- and Z-rays crossing the axis obliquely
    const AcrossRowTest* acrossTest;    // the X- and Y-rays across it (n[2] = 0)
    bool obliqueBits, gapBits, fourLanes;
    int low1, high1;
    float* rayGaps;  // the row's known empty stretches (null: Z-rays)
    double tipT, b2, rowC, A, inverseA, chordMargin, squareMargin;
    const RowRayValues* rowValues;
};

// SweepRow's visit of the rays the summary bit tests leave open, for a tool other than a ball whose
// cuts are queued: the same tests on each open ray, in the same order, without the branches of the
// other tools and families, so that the row's values stay in registers. Cuts the rays' queue.
void SweepOpenRaysQueued(const ToolShape& tool, DexelDirectionBlock* block, int i2, const OpenBitsRow& r,
                         RayContext* ray)
{
    const DexelSweepState* st = block->sweep;
    const double* n = st->axisVector;
    const int32_t* counts = block->counts + i2 * block->crossNodeCount1;
    const double* coordinates = block->crossCoordinates1;
    const double tipT = r.tipT;
    const bool up = n[2] > 0.0;
    const bool across = !r.obliqueBits && !r.gapBits;
    const double sphereCentre = st->cornerCentrePoint[2] - tipT;
    const int capacity = block->capacity;
    const double* const rowEnds = RowEndSlots(block, i2);
    float* const rayGaps = r.rayGaps;
    RowFlags flags{-1, -1, -1};
    GeneralCutQueue generalCuts;
    ObliqueChordValues chordValues;
    for (int chunk = r.low1; chunk <= r.high1; chunk += 64) {
        const int last = std::min(chunk + 63, r.high1);
        uint64_t open = RowOpenBits(r.fourLanes, r.obliqueBits, r.gapBits, *r.obliqueTest, *r.acrossTest, chunk, last,
                                    &chordValues);
        while (open != 0) {
            const int k = __builtin_ctzll(open);
            const int i1 = chunk + k;
            open &= open - 1;
            if (!across) {
                // The tests above left the ray open inside the reach, with these values (not a ball:
                // the chord's limit is the tip plane).
                const double disc = chordValues.disc[k];
                const double onPlane = chordValues.onLimit[k];
                const double centre = chordValues.centre[k];
                const double halfSquared = chordValues.halfSquared[k];
                const double split = chordValues.split[k];
                const ObliqueChord chord{up, onPlane, centre, halfSquared, split, sphereCentre, 0.0, r.squareMargin};
                const double splitPoint = tipT + split;
                float* gap = rayGaps ? rayGaps + 2 * i1 : nullptr;
                const int cnt = counts[i1];
                if (cnt == 0) {
                    if (gap) KeepEmptyRayGap(gap);
                    continue;
                }
                double compactEnds[2];
                const double* material = RayEndsOfRow(block, rowEnds, capacity, cnt, i1, compactEnds);
                const int j = MaterialNextToSplitOrClear(chord, material, cnt, tipT, splitPoint, gap);
                if (j < 0) continue;
                const double root = std::sqrt(disc) * r.inverseA;
                double low = centre - root, high = centre + root;
                if (up)
                    low = std::max(low, onPlane);
                else
                    high = std::min(high, onPlane);
                if (!(low < high)) continue;
                if (!MaterialBetweenFrom(material, cnt, tipT + low, tipT + high, splitPoint, j)) continue;
            } else {
                // A ray across the axis, as in SweepRow.
                const double a = coordinates[i1] - st->basePoint[0];
                const double w = a * n[0] + r.b2 * n[1];
                const double B = -n[2] * w;
                const double C = a * a + r.rowC - w * w;
                const double disc = B * B - r.A * C;
                if (!(disc > 0.0)) continue;
                if (w < -kPlaneMargin) continue;
                const double halfSquared = disc;
                const double offset = r.chordMargin;
                float* gap = rayGaps + 2 * i1;
                const int cnt = counts[i1];
                if (cnt == 0) {
                    KeepEmptyRayGap(gap);
                    continue;
                }
                double compactEnds[2];
                const double* material = RayEndsOfRow(block, rowEnds, capacity, cnt, i1, compactEnds);
                const int j = MaterialNextToPointOrClear(material, cnt, tipT, offset, halfSquared, gap);
                if (j < 0) continue;
                const double root = std::sqrt(disc);
                const double low = (-B - root) * r.inverseA, high = (root - B) * r.inverseA;
                if (!MaterialBetweenFrom(material, cnt, tipT + low, tipT + high, tipT, j)) continue;
            }
            SetUpRayOfRow(ray, *r.rowValues, block, i1);
            QueueGeneralCut(tool, *ray, &flags, &generalCuts);
        }
    }
    if (generalCuts.count > 0) FlushGeneralCuts(tool, &generalCuts);
}

// The values of one row that the tests of its rays read, found once for the row (the row's
// values in SweepRow's own steps; only the steps below read them).
struct RowSweep {
    DexelDirectionBlock* block;
    int i2;
    const DexelSweepState* st;
    const double* n;        // the unit tool axis in the block's axis order
    const int32_t* counts;  // the row's counts
    bool bounded, axial, oblique, ballFromAbove, ballParts, sphereBelowUpperParts;
    double tipT, outsideReach, dy;
    double A, paddedReach, b2, rowC, inverseA, inverseRayComponent;
    double upperPartHeight, paddedSphere, sphereRowC;
    const double* C;  // the corner centre (a ball's sphere centre)
    double R, sphereMargin, e2, chordMargin, obliqueRowTerm, reachTerm, squareMargin;
    const float* tops;         // Z-rays under a tool along +Z: the row's top summary (null: none)
    const float* obliqueTops;  // Z-rays under a tool crossing them obliquely: the same
    float* rayGaps;            // X- and Y-rays under a tilted tool: the row's gap summary (null: none)
    int low1, high1;           // the rays of the row to visit
    float tipFloor;            // the greatest float at or below the tip (with tops)
    bool obliqueBits, gapBits, acrossBits, fourLanes, chordsKnown;
    int capacity;
    const double* rowEnds;
};

// The row's reach: rays along the axis of a tool whose body lies above its tip plane, a ray whose
// material ends short of the tip (or, with the axis against the ray, starts beyond it) is passed
// over before any solid is intersected; most rays below a tool moving over cut material are. Such
// a body lies within the reach radius of its axis, so a ray clearly outside it (by a margin that
// covers the rounding of the solids' own tests) meets none of its solids.
__attribute__((always_inline)) inline void SetUpRowReach(const ToolShape& tool, DexelDirectionBlock* block, int i2,
                                                         RowSweep* row)
{
    const DexelSweepState* st = block->sweep;
    row->block = block;
    row->i2 = i2;
    row->st = st;
    row->counts = block->counts + i2 * block->crossNodeCount1;
    const double* n = st->axisVector;
    row->n = n;
    row->bounded = tool.rayCut != TOOL_CUT_T_SLOT && tool.rayCut != TOOL_CUT_RADIUS && tool.cornerRadius >= 0.0;
    row->axial = n[0] == 0.0 && n[1] == 0.0 && row->bounded;
    row->tipT = st->basePoint[2];
    const double reach = tool.g->hasShank ? std::max(g_CutBoundRadius, tool.g->shankRadius) : g_CutBoundRadius;
    row->outsideReach = reach * reach * (1.0 + 1e-9);
    row->dy = st->basePoint[1] - block->crossCoordinates2[i2];
    // A ball along +Z: every candidate of a ray through the sphere starts at or above the sphere's
    // lower crossing (the column and shank start higher), so a ray whose material ends there is
    // left before the column and shank are intersected.
    row->ballFromAbove = row->axial && tool.type == TOOL_BALL && n[2] > 0.0;
}

// Rays across the axis: every candidate of such a body lies in the ray's chord through the
// cylinder of the body's reach around the axis line. Widened by a margin far above the rounding of
// the solids, the chord of a ray that has no material in it is passed over before any solid is
// intersected (as most rays beside a tool moving over cut material are). A ray nearly parallel to
// the axis (A tiny) is left to the solids.
__attribute__((always_inline)) inline void SetUpRowChord(const ToolShape& tool, RowSweep* row)
{
    const double* n = row->n;
    row->A = 1.0 - n[2] * n[2];
    row->oblique = row->bounded && !row->axial && row->A > 1e-12;
    row->paddedReach = tool.bodyReach + 1e-4;
    row->b2 = row->block->crossCoordinates2[row->i2] - row->st->basePoint[1];
    row->rowC = row->b2 * row->b2 - row->paddedReach * row->paddedReach;
    // The chord ends are only compared with the material, so the margin covers their rounding
    // through the reciprocals.
    row->inverseA = 1.0 / row->A;
}

// The values of the tests on the padded chords, the sphere and the summaries.
__attribute__((always_inline)) inline void SetUpRowTests(const ToolShape& tool, RowSweep* row)
{
    const DexelSweepState* st = row->st;
    const double* n = row->n;
    const DexelDirectionBlock* block = row->block;
    // Every solid of such a body lies on or above its tip plane: n . (ray point - tip) = w + n[2] u
    // >= 0, less kPlaneMargin. A ray across the axis (n[2] = 0) lies wholly below it or not.
    row->inverseRayComponent = n[2] != 0.0 ? 1.0 / n[2] : 0.0;
    // A ball's sphere, column and shank: below the lower of the column's base (the sphere's centre)
    // and the shank's base only the sphere is there, and every candidate (hulls of the sphere's and
    // the column's chords, joined to the shank's only where they touch) lies in the sphere or in
    // the reach cylinder above that height. The chord tested is the hull of both parts, so a ray
    // beside the sphere under the column (as most rays behind a ball moving over cut material
    // are) is passed over before the column and shank are intersected.
    row->ballParts = row->oblique && tool.type == TOOL_BALL;
    double upperPartHeight = tool.g->cornerCentreHeight;
    if (tool.g->hasShank) {
        double shankHeight = 0.0;
        for (int k = 0; k < 3; k++) shankHeight += n[k] * (st->shankBasePoint[k] - st->basePoint[k]);
        upperPartHeight = std::min(upperPartHeight, shankHeight);
    }
    row->upperPartHeight = upperPartHeight;
    row->paddedSphere = g_CutBoundRadius + 1e-4;
    row->sphereRowC = st->cornerCentrePoint[1] - block->crossCoordinates2[row->i2];
    // A ray across the axis lies at one height w above the tip: below the upper parts' base (by the
    // margin) only the sphere can meet it, so the reach cylinder is not needed for the test and the
    // column and shank miss it (their own tests find it below their bases).
    row->sphereBelowUpperParts = row->ballParts && n[2] == 0.0;
    // The sphere's lower crossing of a Z-ray lies above its material when C - top exceeds the root
    // by a margin far above the rounding of the root and the difference: tested on squares, so most
    // such rays are passed over without the root.
    row->C = st->cornerCentrePoint;
    row->R = g_CutBoundRadius;
    row->sphereMargin = 1e-9 * (1.0 + std::fabs(row->C[2]));
    row->e2 = row->C[1] - block->crossCoordinates2[row->i2];
    row->chordMargin = 1e-9 * (1.0 + std::fabs(row->tipT));
    // A ray crossing the axis obliquely (n[2] not 0) at distance k from the axis line meets the
    // reach cylinder on a chord centred at n[2] w / A of half length sqrt(A P^2 - k^2) / A, with
    // k = n[1] a - n[0] b2 for a, b2 its cross offsets from the tip (the same chord as above). Its
    // material is compared with the chord's ends on squares first, less a margin far above their
    // rounding and far below the padding, so that a ray whose material lies wholly below or above
    // the chord is passed over without the root.
    row->obliqueRowTerm = n[0] * row->b2;
    row->reachTerm = row->A * (row->paddedReach * row->paddedReach);
    row->squareMargin = 1e-7 * (1.0 + std::fabs(row->tipT));
}

// The row's summaries and the rays to visit (firstRay .. lastRay narrowed further under a tool along
// +Z); false where no ray of the row lies within the reach.
__attribute__((always_inline)) inline bool SetUpRowSummaries(RowSweep* row, int firstRay, int lastRay)
{
    const DexelDirectionBlock* block = row->block;
    const double* n = row->n;
    const int i2 = row->i2;
    // Z-rays under a tool along +Z: the rays' tests on the summary of their tops (at or above each
    // top, so whatever they pass over the tests on the ray's own top pass over too), before the
    // ray's count and ends are loaded (ReachNextRowRay).
    row->tops = row->axial && n[2] > 0.0 && block->counts == g_RaySummaries.topCounts
                    ? g_RaySummaries.tops + size_t(i2) * size_t(block->crossNodeCount1)
                    : nullptr;
    // Z-rays under a tool crossing them obliquely: the summary of their tops, tested before a ray's
    // count and ends are loaded.
    row->obliqueTops = row->oblique && n[2] != 0.0 && block->counts == g_RaySummaries.topCounts
                           ? g_RaySummaries.tops + size_t(i2) * size_t(block->crossNodeCount1)
                           : nullptr;
    // X- and Y-rays under a tilted tool: their known empty stretches (the gap summary), tested
    // before a ray's count and ends are loaded and set where a ray is loaded and left. Such a
    // stretch holds no material, so where it holds the split point (across the axis: the tip),
    // the material next to that point lies at or beyond its ends and the rays' tests on squares
    // pass on the stretch only where they pass on the material. A ball across the axis takes its
    // own tests first, without the summary.
    const int family = block->rayAxis;
    row->rayGaps = row->oblique && (family == 0 || family == 1) && block->counts == g_RaySummaries.gapCounts[family] &&
                           !(row->ballParts && n[2] == 0.0)
                       ? g_RaySummaries.gapEntries[family] + 2 * int64_t(i2) * block->crossNodeCount1
                       : nullptr;
    int low1 = firstRay, high1 = lastRay;
    // The greatest float at or below the tip: a summary entry at or below it is a top the tip clears.
    float tipFloor = 0.0f;
    if (row->tops) {
        // Only the rays within the reach of the axis.
        if (!NarrowRowToReach(block, row->outsideReach, row->dy, &low1, &high1)) return false;
        tipFloor = TopBound(row->tipT);
        if (double(tipFloor) > row->tipT) tipFloor = std::nextafter(tipFloor, -HUGE_VALF);
    }
    row->low1 = low1;
    row->high1 = high1;
    row->tipFloor = tipFloor;
    // Under a tilted tool other than a ball the summary bit tests, 64 rays at a time, on the Z-rays'
    // tops or on the X- and Y-rays' known empty stretches: only the rays they leave open are
    // visited.
    row->obliqueBits = row->obliqueTops && !row->ballParts;
    row->gapBits = row->rayGaps && n[2] != 0.0 && !row->ballParts;
    // X- and Y-rays across the axis under a tool other than a ball: the gap bit tests, 64 rays at a
    // time.
    row->acrossBits = row->oblique && row->rayGaps && n[2] == 0.0 && !row->ballParts;
    row->fourLanes = (row->obliqueBits || row->gapBits || row->acrossBits) && SummaryFourLanes();
    // The oblique tests find the chords of the rays they leave open.
    row->chordsKnown = row->obliqueBits || row->gapBits;
    row->capacity = block->capacity;
    row->rowEnds = RowEndSlots(block, i2);
    return true;
}

// The next ray of the row to test: by the summary bit tests (64 rays at a time) where they run, else
// the next ray, passed over where the tip clears its summary top (with the runs of eight rays after
// it whose tops it clears too, as under a flat bottom) or it lies outside the reach. 1: ray *i1 is to
// be tested; 0: it is passed over; -1: no ray of the row is left.
__attribute__((always_inline)) inline int ReachNextRowRay(const RowSweep& row, int* i1, uint64_t* open, int* chunk,
                                                          const ObliqueRowTest& obliqueTest,
                                                          const AcrossRowTest& acrossTest,
                                                          ObliqueChordValues* chordValues)
{
    if (row.obliqueBits || row.gapBits || row.acrossBits) {
        while (*open == 0 && *chunk <= row.high1) {
            const int last = std::min(*chunk + 63, row.high1);
            *open = RowOpenBits(row.fourLanes, row.obliqueBits, row.gapBits, obliqueTest, acrossTest, *chunk, last,
                                chordValues);
            *chunk += 64;
        }
        if (*open == 0) return -1;
        *i1 = *chunk - 64 + __builtin_ctzll(*open);
        *open &= *open - 1;
    } else if (row.tops) {
        const double top = row.tops[*i1];
        if (row.tipT >= top) {
            while (*i1 + 8 <= row.high1) {
                bool above = false;
                for (int k = 1; k <= 8; k++) above |= !(row.tops[*i1 + k] <= row.tipFloor);
                if (above) break;
                *i1 += 8;
            }
            return 0;
        }
        const double dx = row.st->basePoint[0] - row.block->crossCoordinates1[*i1];
        if (dx * dx + row.dy * row.dy > row.outsideReach) return 0;
    }
    return 1;
}

// The test of a Z-ray under a tool crossing it obliquely on the summary's bound of its top in place
// of its material: the summary at or below the split point puts every exit there, and the chord's
// clearance of the top only shrinks as the top rises (the same arithmetic, rounded monotonically),
// so a ray passed over here is one the test on its material passes over too. Most Z-rays behind a
// tilted tool moving over cut material are, without loading their ends. True where it is.
__attribute__((always_inline)) inline bool ObliqueTopLeavesRay(const RowSweep& row, int i1)
{
    const double* n = row.n;
    const double top = row.obliqueTops[i1];
    const double a = row.block->crossCoordinates1[i1] - row.st->basePoint[0];
    const double w = a * n[0] + row.b2 * n[1];
    const double k = n[1] * a - row.obliqueRowTerm;
    const double disc = row.reachTerm - k * k;
    if (!(disc > 0.0)) return true;
    const double onLimit = row.ballParts ? (row.upperPartHeight - kPlaneMargin - w) * row.inverseRayComponent
                                         : (-kPlaneMargin - w) * row.inverseRayComponent;
    const double centre = n[2] * w * row.inverseA;
    const double halfSquared = disc * row.inverseA * row.inverseA;
    double split = n[2] > 0.0 ? std::max(centre, onLimit) : std::min(centre, onLimit);
    double sphereHalfSquared = 0.0;
    const double sphereCentre = row.C[2] - row.tipT;
    if (row.ballParts) {
        const double e1 = row.C[0] - row.block->crossCoordinates1[i1];
        const double sphereQ = e1 * e1 + row.sphereRowC * row.sphereRowC;
        if (sphereQ < row.paddedSphere * row.paddedSphere) {
            sphereHalfSquared = row.paddedSphere * row.paddedSphere - sphereQ;
            split = sphereCentre;
        }
    }
    if (top <= row.tipT + split) {
        const double exit = top - row.tipT;
        const double below = centre - exit - row.squareMargin;
        bool clearBelow =
            (n[2] > 0.0 && exit <= onLimit - row.squareMargin) || (below > 0.0 && below * below >= halfSquared);
        if (sphereHalfSquared > 0.0) {
            const double sphereBelow = sphereCentre - exit - row.squareMargin;
            clearBelow = clearBelow && sphereBelow > 0.0 && sphereBelow * sphereBelow >= sphereHalfSquared;
        }
        if (clearBelow) return true;
    }
    return false;
}

// The test of a ray across the axis of a ball below its upper parts' base, where only the padded
// sphere can meet it: true where the ray is passed over (below the tip plane, beside the sphere, or
// its material clear of the sphere's chord); *below set where the ray lies below that base.
__attribute__((always_inline)) inline bool SphereBelowUpperPartsLeavesRay(const RowSweep& row, int i1, bool* below)
{
    const double* n = row.n;
    const DexelDirectionBlock* block = row.block;
    const double a = block->crossCoordinates1[i1] - row.st->basePoint[0];
    const double w = a * n[0] + row.b2 * n[1];
    if (!(w < row.upperPartHeight - kPlaneMargin)) return false;
    if (w < -kPlaneMargin) return true;
    const double e1 = row.C[0] - block->crossCoordinates1[i1];
    const double q = e1 * e1 + row.sphereRowC * row.sphereRowC;
    if (!(q < row.paddedSphere * row.paddedSphere)) return true;
    const double centre = row.C[2] - row.tipT;
    const int d = i1 + row.i2 * block->crossNodeCount1;
    double compactEnds[2];
    const double* material = GetDexelEndsForReading(d, block->capacity, block->counts, block->ends, compactEnds);
    // The material's distance from the chord's centre against the half chord on squares
    // first (margin as for the chord across the axis).
    const int cnt = row.counts[i1];
    const double middle = row.tipT + centre;
    const int j = FindFirstMaterialExitAbove(material, cnt, middle);
    double distance = HUGE_VAL;
    if (j < cnt) distance = material[j] - middle;
    if (j >= 2) distance = std::min(distance, middle - material[j - 1]);
    const double clear = distance - row.chordMargin - 1e-9 * std::fabs(centre);
    if (clear > 0.0 && clear * clear > row.paddedSphere * row.paddedSphere - q) return true;
    const double half = std::sqrt(row.paddedSphere * row.paddedSphere - q);
    if (!MaterialBetween(material, cnt, row.tipT + (centre - half), row.tipT + (centre + half))) return true;
    *below = true;
    return false;
}

// The test of a ray crossing the axis obliquely (n[2] not 0) on its padded chord: true where its
// material lies clear of the chord (or it lies outside the reach), the ray's known empty stretch
// kept. The chord's values are those the summary bit tests found (chunk: the first ray after the
// chunk they describe) where they ran.
__attribute__((always_inline)) inline bool ObliqueChordLeavesRay(const RowSweep& row, int i1, int chunk,
                                                                 const ObliqueChordValues& chordValues)
{
    const double* n = row.n;
    double w = 0.0, disc = 0.0, onPlane = 0.0, centre = 0.0, halfSquared = 0.0, split = 0.0;
    if (row.chordsKnown) {
        // The tests left the ray open inside the reach, with these values (not a ball: the chord's
        // limit is the tip plane).
        const int k = i1 - (chunk - 64);
        disc = chordValues.disc[k];
        onPlane = chordValues.onLimit[k];
        centre = chordValues.centre[k];
        halfSquared = chordValues.halfSquared[k];
        split = chordValues.split[k];
    } else {
        const double a = row.block->crossCoordinates1[i1] - row.st->basePoint[0];
        w = a * n[0] + row.b2 * n[1];
        const double k = n[1] * a - row.obliqueRowTerm;
        disc = row.reachTerm - k * k;
        if (!(disc > 0.0)) return true;
        // Every solid lies on or above the tip plane; a ball's reach cylinder is only needed above
        // the upper parts' base, its sphere below.
        onPlane = (-kPlaneMargin - w) * row.inverseRayComponent;
        centre = n[2] * w * row.inverseA;
        halfSquared = disc * row.inverseA * row.inverseA;
    }
    const double onLimit = row.ballParts ? (row.upperPartHeight - kPlaneMargin - w) * row.inverseRayComponent : onPlane;
    // The material next to a split point: the last exit at or below it and the first entry above it
    // (none: beyond any chord). A ray passes over when the exit lies below the chord's lower end and
    // the entry above its upper end (an interval across the split point is taken to meet the chord).
    if (!row.chordsKnown) split = n[2] > 0.0 ? std::max(centre, onLimit) : std::min(centre, onLimit);
    double sphereQ = HUGE_VAL, sphereHalfSquared = 0.0;
    const double sphereCentre = row.C[2] - row.tipT;
    if (row.ballParts) {
        // The chord is the hull with the padded sphere's: the material must lie beyond both.
        const double e1 = row.C[0] - row.block->crossCoordinates1[i1];
        sphereQ = e1 * e1 + row.sphereRowC * row.sphereRowC;
        if (sphereQ < row.paddedSphere * row.paddedSphere) {
            sphereHalfSquared = row.paddedSphere * row.paddedSphere - sphereQ;
            split = sphereCentre;
        }
    }
    const ObliqueChord chord{n[2] > 0.0,   onLimit,           centre,          halfSquared, split,
                             sphereCentre, sphereHalfSquared, row.squareMargin};
    const double tipT = row.tipT;
    const double splitPoint = tipT + split;
    float* gap = row.rayGaps ? row.rayGaps + 2 * i1 : nullptr;
    if (gap) {
        // The bits left open only the rays this test keeps.
        const double g0 = gap[0], g1 = gap[1];
        if (!row.gapBits && g0 <= splitPoint && splitPoint < g1 &&
            MaterialClearOfObliqueChord(chord, g0 - tipT, g1 - tipT))
            return true;
        if (row.counts[i1] == 0) {
            KeepEmptyRayGap(gap);
            return true;
        }
    }
    const int cnt = row.counts[i1];
    double compactEnds[2];
    const double* material = RayEndsOfRow(row.block, row.rowEnds, row.capacity, cnt, i1, compactEnds);
    const int j = MaterialNextToSplitOrClear(chord, material, cnt, tipT, splitPoint, gap);
    if (j < 0) return true;
    const double root = std::sqrt(disc) * row.inverseA;
    double low = centre - root, high = centre + root;
    if (n[2] > 0.0)
        low = std::max(low, onPlane);
    else
        high = std::min(high, onPlane);
    if (!(low < high)) return true;
    if (row.ballParts) {
        // The reach cylinder's part above the upper parts' base, hulled with the sphere.
        if (n[2] > 0.0)
            low = std::max(low, onLimit);
        else
            high = std::min(high, onLimit);
        if (!HullWithPaddedSphere(low < high, sphereQ, row.paddedSphere, row.C[2] - tipT, &low, &high)) return true;
    }
    return !MaterialBetweenFrom(material, cnt, tipT + low, tipT + high, splitPoint, j);
}

// The test of a ray across the axis (n[2] = 0) on its padded chord. |v|^2 - (v . n)^2 <= reach^2 for
// v = ray point - tip = (a, b2, u): A u^2 + 2 B u + C <= 0, so the chord is tipT -/+ root (B = 0,
// A = 1), hulled for a ball with the padded sphere's chord around the sphere centre. The ray lies at
// one height w above the tip, wholly below the tip plane or not. The material's distance from tipT,
// less a margin far above the rounding of the chord's ends, is compared with the chord's half
// lengths on squares, so that a ray whose material lies beyond the chord (as most rays beside the
// column of a tool moving over cut material) is passed over without the root; the others take the
// exact test on the chord. True where the ray is passed over.
__attribute__((always_inline)) inline bool AcrossChordLeavesRay(const RowSweep& row, int i1)
{
    const double* n = row.n;
    const double tipT = row.tipT;
    const double a = row.block->crossCoordinates1[i1] - row.st->basePoint[0];
    const double w = a * n[0] + row.b2 * n[1];
    const double B = -n[2] * w;
    const double C = a * a + row.rowC - w * w;
    const double disc = B * B - row.A * C;
    if (!(disc > 0.0)) return true;
    if (w < -kPlaneMargin) return true;
    double halfSquared = disc;
    double offset = row.chordMargin;
    // The padded sphere's square distance from the ray (ball only).
    double sphereQ = HUGE_VAL;
    if (row.ballParts) {
        const double e1 = row.C[0] - row.block->crossCoordinates1[i1];
        sphereQ = e1 * e1 + row.sphereRowC * row.sphereRowC;
        if (sphereQ < row.paddedSphere * row.paddedSphere)
            halfSquared = std::max(halfSquared, row.paddedSphere * row.paddedSphere - sphereQ);
        offset += std::fabs(row.C[2] - tipT);
    }
    float* gap = row.rayGaps ? row.rayGaps + 2 * i1 : nullptr;
    if (gap) {
        // The bits left open only the rays this test keeps.
        const double g0 = gap[0], g1 = gap[1];
        if (!row.acrossBits && g0 <= tipT && tipT < g1) {
            const double knownClear = std::min(g1 - tipT, tipT - g0) - offset;
            if (knownClear > 0.0 && knownClear * knownClear > halfSquared) return true;
        }
        if (row.counts[i1] == 0) {
            KeepEmptyRayGap(gap);
            return true;
        }
    }
    const int cnt = row.counts[i1];
    double compactEnds[2];
    const double* material = RayEndsOfRow(row.block, row.rowEnds, row.capacity, cnt, i1, compactEnds);
    const int j = MaterialNextToPointOrClear(material, cnt, tipT, offset, halfSquared, gap);
    if (j < 0) return true;
    const double root = std::sqrt(disc);
    double low = (-B - root) * row.inverseA, high = (root - B) * row.inverseA;
    if (row.ballParts) {
        // The reach cylinder's part above the upper parts' base, hulled with the sphere.
        if (!HullWithPaddedSphere(w >= row.upperPartHeight - kPlaneMargin, sphereQ, row.paddedSphere, row.C[2] - tipT,
                                  &low, &high))
            return true;
    }
    return !MaterialBetweenFrom(material, cnt, tipT + low, tipT + high, tipT, j);
}

// The test of a ray along the axis: true where it lies outside the reach or its material ends short
// of the tip; for a ball along +Z, also where the sphere's lower crossing clears its top (the
// sphere's chord then found in sphere, *sphereCount its count).
__attribute__((always_inline)) inline bool AxialRayLeft(const RowSweep& row, int i1, int* sphereCount, double sphere[2])
{
    const DexelDirectionBlock* block = row.block;
    const double dx = row.st->basePoint[0] - block->crossCoordinates1[i1];
    if (dx * dx + row.dy * row.dy > row.outsideReach) return true;
    const int d = i1 + row.i2 * block->crossNodeCount1;
    double compactEnds[2];
    const double* material = GetDexelEndsForReading(d, block->capacity, block->counts, block->ends, compactEnds);
    const double top = material[row.counts[i1] - 1];
    if (row.n[2] > 0.0 ? row.tipT >= top : row.tipT <= material[0]) return true;
    if (row.ballFromAbove) {
        // IntersectSphere's arithmetic, with the root only where the squares leave it open.
        const double* C = row.C;
        const double R = row.R;
        const double e1 = C[0] - block->crossCoordinates1[i1];
        const double q = e1 * e1 + row.e2 * row.e2;
        *sphereCount = 0;
        if (q < R * R) {
            const double u = C[2] - top - row.sphereMargin;
            if (u > 0.0 && u * u > R * R - q) return true;
            const double root = std::sqrt(R * R - q);
            sphere[0] = C[2] - root;
            sphere[1] = C[2] + root;
            *sphereCount = 2;
            if (sphere[0] >= top) return true;
        }
    }
    return false;
}

// The cut of a ray the tests leave open by its tool's cut (a general tool's queued), with the
// sphere's chord where the tests found it (sphereCount >= 0) or the ray lies below a ball's upper
// parts.
__attribute__((always_inline)) inline void CutRayOfRow(const ToolShape& tool, const RowSweep& row,
                                                       const RayContext& ray, RowFlags* flags,
                                                       GeneralCutQueue* generalCuts, const AxialUpperParts& axialParts,
                                                       int sphereCount, double sphere[2], bool belowUpperParts)
{
    if (tool.type == TOOL_BALL && (sphereCount >= 0 || belowUpperParts)) {
        if (sphereCount < 0) sphereCount = IntersectSphere(row.C, g_CutBoundRadius, ray, sphere);
        CutBallAfterSphere(tool, ray, flags, sphereCount, sphere, belowUpperParts,
                           row.ballFromAbove ? &axialParts : nullptr);
        return;
    }
    switch (static_cast<ToolRayCut>(tool.rayCut)) {
    case TOOL_CUT_BALL: CutBall(tool, ray, flags); break;
    case TOOL_CUT_FLAT: CutFlat(tool, ray, flags); break;
    case TOOL_CUT_T_SLOT: CutTSlot(tool, ray); break;
    case TOOL_CUT_RADIUS: CutRadiusMill(tool, ray, flags); break;
    case TOOL_CUT_PROFILE:
    case TOOL_CUT_BODY:  // a body is cut by the mesh cut; a ray of it here is cut as a profile
        if (tool.cornerRadius < 0.0)
            CutHollowCorner(tool, ray, flags);
        else
            QueueGeneralCut(tool, ray, flags, generalCuts);
        break;
    }
}

}  // namespace

void SweepRow(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch,
              std::vector<double>* volumeTerms, int* endCount)
{
    // The probe of a position's contact (contact_depth.h) takes the rows where the subtraction alone
    // meets the material: the rows across the axis (SweepRowAcrossAxis declines them then) and under a
    // ball cut theirs in their own loops.
    if (SweepRowAcrossAxis(tool, block, i2, scratch, volumeTerms, endCount)) return;
    RowSweep row;
    SetUpRowReach(tool, block, i2, &row);
    if (row.ballFromAbove && block->counts == g_RaySummaries.topCounts && !block->sweep->contactProbe) {
        SweepZRowUnderBall(tool, block, i2, scratch, volumeTerms, endCount, row.outsideReach, row.dy);
        return;
    }
    SetUpRowChord(tool, &row);
    const double* n = row.n;
    SetUpRowTests(tool, &row);
    AxialUpperParts axialParts;
    if (row.ballFromAbove) FindAxialUpperParts(tool, block, &axialParts);
    // The axis values of the rays' quadratics, found once for a row that the axis crosses obliquely
    // (other rays find them per ray where they need them).
    ToolFrameAxis frameAxis;
    if (row.oblique) SetUpToolFrameAxis(n, &frameAxis);
    int firstRay = block->sweep->rangeLow1, lastRay = block->sweep->rangeHigh1;
    if (row.oblique && n[2] != 0.0)
        NarrowObliqueRow(block, i2, row.paddedReach, kPlaneMargin, &firstRay, &lastRay);
    else if (row.oblique)
        NarrowAcrossRow(block, i2, row.paddedReach, kPlaneMargin, !row.ballParts, &firstRay, &lastRay);
    if (!SetUpRowSummaries(&row, firstRay, lastRay)) return;
    const AcrossRowTest acrossTest{row.rayGaps,
                                   block->crossCoordinates1,
                                   row.st->basePoint[0],
                                   n[0],
                                   n[1],
                                   n[2],
                                   row.b2,
                                   row.rowC,
                                   row.A,
                                   kPlaneMargin,
                                   row.tipT,
                                   row.chordMargin};
    const ObliqueRowTest obliqueTest{row.obliqueBits ? row.obliqueTops : row.rayGaps,
                                     block->crossCoordinates1,
                                     row.st->basePoint[0],
                                     n[0],
                                     n[1],
                                     n[2],
                                     row.b2,
                                     row.obliqueRowTerm,
                                     row.reachTerm,
                                     kPlaneMargin,
                                     row.inverseRayComponent,
                                     row.inverseA,
                                     row.tipT,
                                     row.squareMargin};
    // The ray handed to the cuts: what every ray of the row shares set here, the rest per ray.
    RayContext ray{};
    ray.block = block;
    ray.state = block->sweep;
    ray.scratch = scratch;
    ray.volumeTerms = volumeTerms;
    ray.endCount = endCount;
    ray.i2 = i2;
    ray.c2 = block->crossCoordinates2[i2];
    ray.frameAxis = row.oblique ? &frameAxis : nullptr;
    const RowRayValues rowValues = GetRowRayValues(block, i2);
    if ((row.obliqueBits || row.gapBits || row.acrossBits) && CutsQueued(tool)) {
        const OpenBitsRow openRow{&obliqueTest, &acrossTest,     row.obliqueBits,  row.gapBits, row.fourLanes, row.low1,
                                  row.high1,    row.rayGaps,     row.tipT,         row.b2,      row.rowC,      row.A,
                                  row.inverseA, row.chordMargin, row.squareMargin, &rowValues};
        SweepOpenRaysQueued(tool, block, i2, openRow, &ray);
        return;
    }
    RowFlags flags{-1, -1, -1};
    GeneralCutQueue generalCuts;
    uint64_t open = 0;
    int chunk = row.low1;  // the first ray of the chunk after the one open describes
    // The chords of the chunk's rays as the oblique tests found them.
    ObliqueChordValues chordValues;
    for (int i1 = row.low1; i1 <= row.high1; i1++) {
        const int next = ReachNextRowRay(row, &i1, &open, &chunk, obliqueTest, acrossTest, &chordValues);
        if (next < 0) break;
        if (next == 0) continue;
        if (row.obliqueTops && !row.obliqueBits && ObliqueTopLeavesRay(row, i1)) continue;
        if (!row.rayGaps && row.counts[i1] == 0) continue;
        int sphereCount = -1;  // -1: the sphere is not intersected yet
        double sphere[2] = {0.0, 0.0};
        bool belowUpperParts = false;
        if (row.oblique && row.sphereBelowUpperParts && SphereBelowUpperPartsLeavesRay(row, i1, &belowUpperParts))
            continue;
        if (row.oblique && !belowUpperParts && n[2] != 0.0) {
            if (ObliqueChordLeavesRay(row, i1, chunk, chordValues)) continue;
        } else if (row.oblique && !belowUpperParts) {
            if (AcrossChordLeavesRay(row, i1)) continue;
        }
        if (row.axial && AxialRayLeft(row, i1, &sphereCount, sphere)) continue;
        SetUpRayOfRow(&ray, rowValues, block, i1);
        CutRayOfRow(tool, row, ray, &flags, &generalCuts, axialParts, sphereCount, sphere, belowUpperParts);
    }
    if (generalCuts.count > 0) FlushGeneralCuts(tool, &generalCuts);
}

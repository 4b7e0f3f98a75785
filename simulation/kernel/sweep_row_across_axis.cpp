// The rows of rays across the axis of a ball, flat or vertical tool that lies along one of the
// family's cross axes: each ray meets the cylinders on the axis at one height, so its chords come from
// radicands found once per row, and most cuts move one end of the ray's material in place.
#include <algorithm>
#include <cmath>

#include "simulation/kernel/ball_flat_cuts.h"
#include "simulation/kernel/row_sweeps.h"

namespace {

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
};

AcrossRowCylinder SetUpAcrossRow(const AcrossCylinder& s, int h, double nh, double c2)
{
    AcrossRowCylinder r{s.kind, h == 0, s.B[0], nh, s.len, 0.0, s.R * s.R};
    if (s.kind == 0) return r;
    if (h == 0) {
        const double e = s.B[1] - c2;
        r.radicand = s.R * s.R - e * e;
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

// The chord around centre of a radicand AcrossRadicand or the sphere's gives.
inline int ChordOfRadicand(double centre, double radicand, double t[2])
{
    if (!(radicand > 0.0)) return 0;
    const double root = std::sqrt(radicand);
    t[0] = centre - root;
    t[1] = centre + root;
    return 2;
}

// The cylinder IntersectColumn cuts from base B at height H, as an AcrossCylinder.
AcrossCylinder ChooseAcrossColumn(const ToolShape& tool, const double B[3], double R, double H)
{
    const ToolCutGeometry& g = *tool.g;
    AcrossCylinder s{0, B, R, 0.0};
    if (g.cuttingTopRadius > g.neckRadius) {
        if (H < tool.L2) s = AcrossCylinder{1, B, R, tool.L2 - H};
    } else if (g.cuttingTopRadius != g.shankRadius) {
        if (H < tool.h) s = AcrossCylinder{1, B, R, tool.h - H};
    } else {
        s.kind = 2;
    }
    return s;
}

// The values of one row of rays across a tool's axis that a ray's cut needs, read once per row:
// after a ray's attribute bytes are stored the compiler would read every value again from memory.
struct AcrossRowCut {
    DexelDirectionBlock* block;
    CutScratch* scratch;
    std::vector<double>* volumeTerms;
    int* endCount;
    int i2;
    double c2;
    float* tops;        // the row's entries in the top summary (null: none)
    double tipT;        // the tip's coordinate along the rays
    double rowArea;     // the pitch squared, halved where the row lies on the grid's side
    int lastCell1;      // the last cell along cross axis 1: rays 0 and this weigh half
    // The tip plane's value on the ray at c1 is (plane1 c1 + plane2) + plane3, as SetUpRay finds it.
    double plane1, plane2, plane3;
    // ChooseBodyColourOnRay without the cylinder test: the ends' colours, and where bandTest
    // holds, bit 0 set on an end whose height above the tip (HeightAboveTip) exceeds band.
    uint8_t colour[2];
    bool bandTest;
    double heightFactor, band;
    int32_t tag[2];      // the new ends' line tags
    bool heightCheck;    // the LENGTH check runs on removed pieces
    bool chipCheck;      // the CHIP check runs on removed pieces of a vertical single candidate
    // The box this thread marked last as the row sees it (read again after anything that may
    // mark): boxHoldsRow where it is the block's and holds the row's cross 2 blocks; a span within
    // [boxLow, boxHigh] of a ray whose cross 1 blocks lie in boxFirst1 .. boxLast1 lies in it.
    bool boxHoldsRow;
    int boxFirst1, boxLast1;
    double boxLow, boxHigh;
};

void ReadRowBox(AcrossRowCut* row)
{
    const CutScratch::MarkedBox& box = row->scratch->lastBox;
    const DexelDirectionBlock* b = row->block;
    row->boxHoldsRow = box.block == b && b->crossLowerBlock2[row->i2] >= box.first2 &&
                       b->crossUpperBlock2[row->i2] <= box.last2;
    row->boxFirst1 = box.first1;
    row->boxLast1 = box.last1;
    row->boxLow = box.low;
    row->boxHigh = box.high;
}

void SetUpAcrossRowCut(AcrossRowCut* row, DexelDirectionBlock* block, CutScratch* scratch,
                       std::vector<double>* volumeTerms, int* endCount, int i2, double tipT)
{
    row->block = block;
    row->scratch = scratch;
    row->volumeTerms = volumeTerms;
    row->endCount = endCount;
    row->i2 = i2;
    row->c2 = block->crossCoordinates2[i2];
    row->tops = block->counts == g_RaySummaries.topCounts ? g_RaySummaries.tops + int64_t(i2) * block->crossNodeCount1 : nullptr;
    row->tipT = tipT;
    // Halving is exact: the weight is the same whichever side is halved first.
    row->rowArea = block->pitch * block->pitch;
    if (i2 == 0 || i2 == block->crossCellCount2) row->rowArea *= 0.5;
    row->lastCell1 = block->crossCellCount1;
    row->plane1 = t_ToolAxisPlane[block->crossAxis1];
    row->plane2 = t_ToolAxisPlane[block->crossAxis2] * row->c2;
    row->plane3 = t_ToolAxisPlane[3];
    const bool feed = g_MotionKind > MOTION_RAPID;
    row->colour[0] = feed ? g_ToolPenAttribute : t_CutColour[0];
    row->colour[1] = feed ? g_ToolPenAttribute : t_CutColour[1];
    row->bandTest = feed && !g_CycleRapidInHole;
    row->heightFactor = t_ToolAxisPlane[block->rayAxis];
    row->band = t_ToolAxisPlane[5];
    row->tag[0] = t_CutLineTag[0];
    row->tag[1] = t_CutLineTag[1];
    row->heightCheck = g_HeightCheck > 0;
    row->chipCheck = g_ChipWidthCheck > 0;
    ReadRowBox(row);
}

// Index of the first of the n material ends' intervals whose exit lies above t0, given j, the first
// whose exit lies above the tip: the exits ascend, so for t0 at or below the tip it is found by
// stepping back from j.
inline int FindFirstExitAboveFromTip(const double* material, int n, int j, double tipT, double t0)
{
    if (!(t0 <= tipT)) return FindFirstMaterialExitAbove(material, n, t0);
    int k = j;
    while (k >= 2 && material[k - 1] > t0) k -= 2;
    return k;
}

// SubtractBodyIntervals of one candidate [t0, t1] from ray i1 (index d in the family, at c1, material
// of n ends whose first interval with its exit above the tip is j) of the row, where the candidate meets no
// material or lies as the in-place moves of the subtraction take it: the same ends, attributes,
// tags, volume terms, counts, marks and checks, without the ray's full set-up. Returns false,
// having changed nothing, where the subtraction has to run.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool CutAcrossRayInPlace(AcrossRowCut& row, int i1, int d, double c1, double* material, int n, int j,
                                double t0, double t1, BodyCutOptions options)
{
    if (!(t1 - t0 >= kMinChord)) return true;
    const int k = FindFirstExitAboveFromTip(material, n, j, row.tipT, t0);
    if (!(k < n && material[k] < t1)) return true;
    if (n > DEXEL_MAX_ENDS) return false;
    const double entry = material[k], exit = material[k + 1];
    const bool coversExit = entry < t0 && !(t1 < exit) && (k + 2 >= n || material[k + 2] > t1);
    const bool coversEntry = !(entry < t0) && t1 < exit;
    const bool coversGap = entry < t0 && !(t1 < exit) && k + 2 < n && material[k + 2] < t1 && material[k + 3] > t1;
    if (!coversGap && !coversExit && !coversEntry) return false;
    DexelDirectionBlock* b = row.block;
    double area = row.rowArea;
    if (i1 == 0 || i1 == row.lastCell1) area *= 0.5;
    const double plane = row.plane1 * c1 + row.plane2 + row.plane3;
    uint8_t colour[2];
    if (options.verticalSingle) {
        ChooseBodyColourOnRay(b, plane, c1, row.c2, t0, t1, true, colour);
    } else {
        colour[0] = row.colour[0];
        colour[1] = row.colour[1];
        if (row.bandTest) {
            if (std::fabs(row.heightFactor * t0 + plane) > row.band) colour[0] |= 1;
            if (std::fabs(row.heightFactor * t1 + plane) > row.band) colour[1] |= 1;
        }
    }
    uint8_t* attributes;
    int32_t* values;
    if (n <= b->capacity) {
        attributes = b->attributes + size_t(d) * size_t(b->capacity);
        values = b->values + size_t(d) * size_t(b->capacity);
    } else {
        attributes = GetDexelAttributesPointer(d, b->capacity, b->counts, b->ends, b->attributes);
        if (!attributes) return false;  // an inline compact ray (material its copy): the subtraction stores it
        values = GetDexelValuesPointer(d, b->capacity, b->counts, b->ends, b->values);
    }
    double pieces[4];
    int pieceEnds = 2;
    if (coversGap) {
        pieceEnds = MoveCoveredEndsInPlace(material, attributes, values, n, k, t0, t1, true, false, colour, area,
                                           row.tops ? row.tops + i1 : nullptr, pieces, row.volumeTerms, row.tag);
    } else {
        // MoveCoveredEndsInPlace's move of one exit or entry.
        const int side = coversExit ? 0 : 1;
        const int e = coversExit ? k + 1 : k;
        pieces[0] = coversExit ? t0 : entry;
        pieces[1] = coversExit ? exit : t1;
        const double volume = 0.0 + (pieces[1] - pieces[0]) * area;
        material[e] = coversExit ? t0 : t1;
        if (row.tops && e == n - 1) row.tops[i1] = TopBound(t0);
        attributes[e] = colour[side];
        values[e] = row.tag[side];
        row.volumeTerms->push_back(volume);
    }
    // NoteRemovedPiecesAt with the marked box as the row holds it.
    *row.endCount += pieceEnds;
    const int lower1 = b->crossLowerBlock1[i1], upper1 = b->crossUpperBlock1[i1];
    if (!(row.boxHoldsRow && pieces[0] >= row.boxLow && pieces[pieceEnds - 1] <= row.boxHigh &&
          lower1 >= row.boxFirst1 && upper1 <= row.boxLast1)) {
        // Else most lie in a box marked a little earlier, which then becomes the row's.
        if (const CutScratch::MarkedBox* known =
                FindMarkedBox(row.scratch, b, lower1, upper1, b->crossLowerBlock2[row.i2],
                              b->crossUpperBlock2[row.i2], pieces[0], pieces[pieceEnds - 1])) {
            row.scratch->lastBox = *known;
        } else {
            MarkRayBlocksOutsideBox(b, row.scratch, i1, row.i2, pieces, pieceEnds);
        }
        ReadRowBox(&row);
    }
    if (row.heightCheck) CheckAxialDepth(b->rayAxis, plane, pieces, pieceEnds, &row.scratch->checks);
    if (options.verticalSingle && row.chipCheck)
        CheckRadialEngagement(b->crossAxis1, b->crossAxis2, b->rayAxis, c1, row.c2, pieces, pieceEnds,
                              &row.scratch->checks);
    return true;
}

// The values of a row across the axis that the loops over its rays read.
struct AcrossRowRays {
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

// The rays that can have a radicand lie within the hull of the sphere's circle on the row, the
// cylinders' circles (axis across the row) or their heights (axis along the row, where the row's
// circle has a radicand), each widened by a margin far above the rounding of the radicands; the rays
// beyond it are passed over unread: *low1 .. *high1 narrowed to them. False where no ray can have one.
inline bool NarrowAcrossRowToRadicands(const DexelDirectionBlock* block, bool ball, const double* C, double R,
                                       double e2, const AcrossRowCylinder& rowColumn,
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
            const double radius = std::sqrt(r->RR);
            widen(r->B0 - radius, r->B0 + radius, std::fabs(r->B0) + radius);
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
    *low1 = int(std::lower_bound(x + *low1, x + *high1 + 1, low) - x);
    *high1 = int(std::upper_bound(x + *low1, x + *high1 + 1, high) - x) - 1;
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

// The rays of a row of a ball that neither cylinder meets (most rows under a ball): the sphere's
// chord is the ray's one candidate.
__attribute__((always_inline)) inline void SweepSphereOnlyAcrossRow(const AcrossRowRays& rays, AcrossRowCut& row)
{
    const double C0 = rays.C[0], C2 = rays.C[2];
    const double* x = rays.x;
    const double tipT = rays.tipT, offset = rays.offset;
    DexelDirectionBlock* block = rays.block;
    // Held in locals: read through the references, they would be read again after every store
    // into a ray (which the compiler cannot tell apart from them).
    const double e22 = rays.e22, RR = rays.RR;
    const int32_t* rowCounts = rays.counts;
    float* const gaps = rays.gaps;
    const int rowBase = rays.i2 * block->crossNodeCount1, capacity = block->capacity, high1 = rays.high1;
    double* const ends = block->ends;
    for (int i1 = rays.low1; i1 <= high1; i1++) {
        const int cnt = rowCounts[i1];
        if (cnt == 0) continue;
        const double c1 = x[i1];
        const double e1 = C0 - c1;
        const double q = e1 * e1 + e22;
        if (!(q < RR)) continue;
        const double most = RR - q;
        float* gap = gaps ? gaps + 2 * i1 : nullptr;
        if (gap) {
            const double known = std::min(tipT - double(gap[0]), double(gap[1]) - tipT);
            const double knownClear = known - offset;
            if (knownClear > 0.0 && knownClear * knownClear > most) continue;
        }
        const int d = i1 + rowBase;
        double* material = cnt <= capacity ? ends + size_t(d) * size_t(capacity)
                                         : GetRayEndsBeyondSlots(block, capacity, d, rays.scratch);
        const int j = MaterialNextToPointOrClear(material, cnt, tipT, offset, most, gap);
        if (j < 0) continue;
        const double root = std::sqrt(most);
        const double t0 = C2 - root, t1 = C2 + root;
        const BodyCutOptions options{false, true};
        if (CutAcrossRayInPlace(row, i1, d, c1, material, cnt, j, t0, t1, options)) continue;
        IntervalList list;
        AddInterval(&list, t0, t1);
        RayContext ray;
        SetUpRay(&ray, block, i1, rays.i2, rays.scratch, nullptr, rays.volumeTerms, rays.endCount);
        SubtractBodyIntervals(ray, list, options);
        ReadRowBox(&row);
    }
}

// The rays of any other row: each ray's candidates are the sphere's chord (a ball's) and the
// cylinders' chords joined as CutBall or CutFlat join them.
__attribute__((always_inline)) inline void SweepCylindersAcrossRow(const ToolShape& tool, const AcrossRowRays& rays,
                                                                   AcrossRowCut& row, const AcrossCylinder& column,
                                                                   const AcrossCylinder& shank,
                                                                   const AcrossRowCylinder& rowColumn,
                                                                   const AcrossRowCylinder& rowShank)
{
    const bool ball = tool.type == TOOL_BALL;
    const bool cylinders = rowColumn.kind != 0 || rowShank.kind != 0;
    const double* C = rays.C;
    const double* x = rays.x;
    const double tipT = rays.tipT, offset = rays.offset;
    DexelDirectionBlock* block = rays.block;
    // Held in locals as SweepSphereOnlyAcrossRow holds them.
    const double C0 = C[0], e22 = rays.e22, RR = rays.RR;
    const int32_t* rowCounts = rays.counts;
    float* const gaps = rays.gaps;
    const int rowBase = rays.i2 * block->crossNodeCount1, capacity = block->capacity, high1 = rays.high1;
    double* const ends = block->ends;
    for (int i1 = rays.low1; i1 <= high1; i1++) {
        const int cnt = rowCounts[i1];
        if (cnt == 0) continue;
        const double c1 = x[i1];
        double columnRadicand = 0.0, shankRadicand = 0.0;
        if (cylinders) {
            columnRadicand = AcrossRadicand(rowColumn, c1);
            shankRadicand = AcrossRadicand(rowShank, c1);
        }
        // IntersectSphere's arithmetic.
        double sphereRadicand = 0.0;
        if (ball) {
            const double e1 = C0 - c1;
            const double q = e1 * e1 + e22;
            if (q < RR) sphereRadicand = RR - q;
        }
        const double most = std::max({columnRadicand, shankRadicand, sphereRadicand});
        if (!(most > 0.0)) continue;
        // The ray's known empty stretch lies within the material's gap around the tip (when it
        // holds the tip), so where it clears the chords on squares, the material does.
        float* gap = gaps ? gaps + 2 * i1 : nullptr;
        if (gap) {
            const double known = std::min(tipT - double(gap[0]), double(gap[1]) - tipT);
            const double knownClear = known - offset;
            if (knownClear > 0.0 && knownClear * knownClear > most) continue;
        }
        const int d = i1 + rowBase;
        double* material = cnt <= capacity ? ends + size_t(d) * size_t(capacity)
                                         : GetRayEndsBeyondSlots(block, capacity, d, rays.scratch);
        // Left where clear: the gap around the tip is kept for the next positions.
        const int j = MaterialNextToPointOrClear(material, cnt, tipT, offset, most, gap);
        if (j < 0) continue;
        double columnChord[2], shankChord[2];
        const int columnCount = ChordOfRadicand(column.B[2], columnRadicand, columnChord);
        const int shankCount = ChordOfRadicand(shank.B[2], shankRadicand, shankChord);
        IntervalList list;
        bool verticalSingle = false;
        if (ball) {
            double sphere[2];
            if (ChordOfRadicand(C[2], sphereRadicand, sphere) == 2) AddInterval(&list, sphere[0], sphere[1]);
            JoinUpperParts(&list, columnCount, columnChord, shankCount, shankChord);
        } else {
            JoinColumnAndShank(&list, columnCount, columnChord, shankCount, shankChord);
            verticalSingle = tool.type == TOOL_VERTICAL && list.count == 2;
        }
        const BodyCutOptions options{verticalSingle, true};
        if (list.count == 2 &&
            CutAcrossRayInPlace(row, i1, d, c1, material, cnt, j, list.ends[0], list.ends[1], options))
            continue;
        RayContext ray;
        SetUpRay(&ray, block, i1, rays.i2, rays.scratch, nullptr, rays.volumeTerms, rays.endCount);
        SubtractBodyIntervals(ray, list, options);
        ReadRowBox(&row);
    }
}

}  // namespace

bool CutsAcrossAxis(const ToolShape& tool, const double n[3])
{
    if (!(tool.type == TOOL_BALL || tool.type == TOOL_FLAT || tool.type == TOOL_VERTICAL) || !(tool.r >= 0.0))
        return false;
    return n[2] == 0.0 && ((n[0] == 0.0 && std::fabs(n[1]) == 1.0) || (n[1] == 0.0 && std::fabs(n[0]) == 1.0));
}

void SweepRowAcrossAxis(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch,
                        std::vector<double>* volumeTerms, int* endCount)
{
    const DexelSweepState* st = block->sweep;
    const double* n = st->axisVector;
    const int h = n[0] == 0.0 ? 1 : 0;
    const double nh = n[h];
    const ToolCutGeometry& g = *tool.g;
    const bool ball = tool.type == TOOL_BALL;
    const AcrossCylinder column = ball ? ChooseAcrossColumn(tool, st->cornerCentrePoint, g_CutBoundRadius,
                                                            g.cornerCentreHeight)
                                       : ChooseAcrossColumn(tool, st->basePoint, tool.d / 2.0, 0.0);
    const AcrossCylinder shank{g.hasShank ? 2 : 0, st->shankBasePoint, g.shankRadius, 0.0};
    AcrossRowRays rays;
    rays.block = block;
    rays.i2 = i2;
    rays.scratch = scratch;
    rays.volumeTerms = volumeTerms;
    rays.endCount = endCount;
    rays.counts = block->counts + i2 * block->crossNodeCount1;
    const double* C = st->cornerCentrePoint;
    rays.C = C;
    const double R = g_CutBoundRadius;
    // Every chord lies within its solid's centre -+ its root: a ray whose material lies farther from
    // the tip than the largest root (by a margin far above the rounding of the roots, their centres'
    // offsets from the tip included) is passed over on squares, without the roots.
    const double tipT = st->basePoint[2];
    rays.tipT = tipT;
    double offset = 1e-9 * (1.0 + std::fabs(tipT));
    offset += std::max({ball ? std::fabs(C[2] - tipT) : 0.0, column.kind ? std::fabs(column.B[2] - tipT) : 0.0,
                        shank.kind ? std::fabs(shank.B[2] - tipT) : 0.0});
    rays.offset = offset;
    const double c2 = block->crossCoordinates2[i2];
    const double e2 = C[1] - c2;
    const AcrossRowCylinder rowColumn = SetUpAcrossRow(column, h, nh, c2);
    const AcrossRowCylinder rowShank = SetUpAcrossRow(shank, h, nh, c2);
    const int f = block->rayAxis;
    // The known empty stretches serve tools along Z, whose X- and Y-rays sit at fixed heights
    // under the tool's path; under a tool along X or Y they cost more than they save. The axis is
    // given in the family's frame: cross axis h is the work's Z for a tool along Z.
    const bool alongZ = (h == 0 ? block->crossAxis1 : block->crossAxis2) == 2;
    rays.gaps = alongZ && (f == 0 || f == 1) && block->counts == g_RaySummaries.gapCounts[f]
                    ? g_RaySummaries.gapEntries[f] + 2 * int64_t(i2) * block->crossNodeCount1
                    : nullptr;
    int low1 = st->rangeLow1, high1 = st->rangeHigh1;
    if (!NarrowAcrossRowToRadicands(block, ball, C, R, e2, rowColumn, rowShank, &low1, &high1)) return;
    rays.low1 = low1;
    rays.high1 = high1;
    AcrossRowCut row;
    SetUpAcrossRowCut(&row, block, scratch, volumeTerms, endCount, i2, tipT);
    rays.x = block->crossCoordinates1;
    rays.RR = R * R;
    rays.e22 = e2 * e2;
    if (ball && !CylinderMeetsRays(rowColumn, rays.x, low1, high1) && !CylinderMeetsRays(rowShank, rays.x, low1, high1))
        SweepSphereOnlyAcrossRow(rays, row);
    else
        SweepCylindersAcrossRow(tool, rays, row, column, shank, rowColumn, rowShank);
}

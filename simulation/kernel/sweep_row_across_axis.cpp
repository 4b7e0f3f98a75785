// The rows of rays across the axis of a ball, flat or vertical tool that lies along one of the
// family's cross axes: each ray meets the cylinders on the axis at one height, so its chords come from
// radicands found once per row, and most cuts move one end of the ray's material in place.
#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "simulation/kernel/sweep_row_across_axis.h"

#include "simulation/kernel/summary_bit_tests.h"

namespace {
// The rays of a row are tested 64 at a time without a branch per ray (whether a ray is met, and
// whether its known empty stretch clears it, vary from ray to ray); the rays left open are cut
// one by one in order.
constexpr int kAcrossChunk = 64;

#if defined(__SSE2__)
// The known empty stretches of rays i and i + 1 (gaps: low, high per ray) clear their chords around
// the tip (GapClearsChords per lane): all bits set in a lane whose ray is cleared.
inline __m128d GapsClearChordsTwo(const float* gaps, __m128d tipT, __m128d offset, __m128d most)
{
    const __m128 stretch = _mm_loadu_ps(gaps);
    const __m128 lowsFirst = _mm_shuffle_ps(stretch, stretch, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128d lows = _mm_cvtps_pd(lowsFirst);
    const __m128d highs = _mm_cvtps_pd(_mm_movehl_ps(lowsFirst, lowsFirst));
    // std::min(a, b) is b where b < a, else a: _mm_min_pd(b, a).
    const __m128d known = _mm_min_pd(_mm_sub_pd(highs, tipT), _mm_sub_pd(tipT, lows));
    const __m128d knownClear = _mm_sub_pd(known, offset);
    return _mm_and_pd(_mm_cmpgt_pd(knownClear, _mm_setzero_pd()),
                      _mm_cmpgt_pd(_mm_mul_pd(knownClear, knownClear), most));
}

// All bits set in the lanes of rays i and i + 1 whose counts are not 0.
inline __m128d CountsNotZeroTwo(const int32_t* counts)
{
    const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(counts));
    const __m128i zero = _mm_cmpeq_epi32(pair, _mm_setzero_si128());
    return _mm_castsi128_pd(_mm_xor_si128(_mm_unpacklo_epi32(zero, zero), _mm_set1_epi32(-1)));
}

// AcrossRadicandOfRay of rays at c (two lanes).
inline __m128d AcrossRadicandsTwo(const AcrossRowCylinder& r, __m128d c)
{
    if (r.kind == 0) return _mm_setzero_pd();
    const __m128d B0 = _mm_set1_pd(r.B0);
    if (r.alongRow) {
        const __m128d height = r.nh > 0.0 ? _mm_sub_pd(c, B0) : _mm_sub_pd(B0, c);
        const __m128d notBelow = _mm_cmpnlt_pd(height, _mm_setzero_pd());
        const __m128d met = r.kind == 1 ? _mm_andnot_pd(_mm_cmpgt_pd(height, _mm_set1_pd(r.len)), notBelow) : notBelow;
        return _mm_and_pd(met, _mm_set1_pd(r.radicand));
    }
    const __m128d e = _mm_sub_pd(B0, c);
    return _mm_sub_pd(_mm_set1_pd(r.RR), _mm_mul_pd(e, e));
}
#endif

// What the first pass over a row's rays reads: the rays' coordinates and counts, their known empty
// stretches (null: none), the sphere (a ball's) and the cylinders as the row sees them.
struct AcrossFirstPass {
    const double* x;
    const int32_t* counts;
    const float* gaps;
    const AcrossRowCylinder* column;
    const AcrossRowCylinder* shank;
    bool cylinders, ball;
    double C0, e22, RR, tipT, offset;
};

// The squared half chords the first pass keeps per ray of a chunk: the longest and, for the
// cylinders' rows, each solid's.
struct AcrossChunkRadicands {
    double most[kAcrossChunk], column[kAcrossChunk], shank[kAcrossChunk], sphere[kAcrossChunk];
};

#if defined(__x86_64__) && defined(__GNUC__)
// GapsClearChordsTwo of four rays.
__attribute__((target("avx2"))) inline __m256d GapsClearChordsFour(const float* gaps, __m256d tipT, __m256d offset,
                                                                   __m256d most)
{
    const __m256 stretch = _mm256_loadu_ps(gaps);
    const __m256 sorted = _mm256_permutevar8x32_ps(stretch, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    const __m256d lows = _mm256_cvtps_pd(_mm256_castps256_ps128(sorted));
    const __m256d highs = _mm256_cvtps_pd(_mm256_extractf128_ps(sorted, 1));
    const __m256d known = _mm256_min_pd(_mm256_sub_pd(highs, tipT), _mm256_sub_pd(tipT, lows));
    const __m256d knownClear = _mm256_sub_pd(known, offset);
    return _mm256_and_pd(_mm256_cmp_pd(knownClear, _mm256_setzero_pd(), _CMP_GT_OQ),
                         _mm256_cmp_pd(_mm256_mul_pd(knownClear, knownClear), most, _CMP_GT_OQ));
}

// CountsNotZeroTwo of four rays.
__attribute__((target("avx2"))) inline __m256d CountsNotZeroFour(const int32_t* counts)
{
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts));
    const __m256i zero = _mm256_cvtepi32_epi64(_mm_cmpeq_epi32(four, _mm_setzero_si128()));
    return _mm256_castsi256_pd(_mm256_xor_si256(zero, _mm256_set1_epi32(-1)));
}

// AcrossRadicandsTwo of four rays.
__attribute__((target("avx2"))) inline __m256d AcrossRadicandsFour(const AcrossRowCylinder& r, __m256d c)
{
    if (r.kind == 0) return _mm256_setzero_pd();
    const __m256d B0 = _mm256_set1_pd(r.B0);
    if (r.alongRow) {
        const __m256d height = r.nh > 0.0 ? _mm256_sub_pd(c, B0) : _mm256_sub_pd(B0, c);
        const __m256d notBelow = _mm256_cmp_pd(height, _mm256_setzero_pd(), _CMP_NLT_UQ);
        const __m256d met = r.kind == 1
                                ? _mm256_andnot_pd(_mm256_cmp_pd(height, _mm256_set1_pd(r.len), _CMP_GT_OQ), notBelow)
                                : notBelow;
        return _mm256_and_pd(met, _mm256_set1_pd(r.radicand));
    }
    const __m256d e = _mm256_sub_pd(B0, c);
    return _mm256_sub_pd(_mm256_set1_pd(r.RR), _mm256_mul_pd(e, e));
}

// The first pass of a sphere-only row over the rays first .. last four at a time, as the pairs
// take them: the open bits from bit 0 for ray first, the squared half chords into out; *next: the
// first ray left for the pairs.
__attribute__((target("avx2"))) uint64_t SphereOpenBitsFour(const AcrossFirstPass& p, int first, int last,
                                                            AcrossChunkRadicands* out, int* next)
{
    uint64_t bits = 0;
    const __m256d centre = _mm256_set1_pd(p.C0), rowTerm = _mm256_set1_pd(p.e22), radiusSquared = _mm256_set1_pd(p.RR);
    const __m256d tip = _mm256_set1_pd(p.tipT), margin = _mm256_set1_pd(p.offset);
    int i = first;
    for (; i + 3 <= last; i += 4) {
        const __m256d e1 = _mm256_sub_pd(centre, _mm256_loadu_pd(p.x + i));
        const __m256d q = _mm256_add_pd(_mm256_mul_pd(e1, e1), rowTerm);
        const __m256d most = _mm256_sub_pd(radiusSquared, q);
        __m256d visit = _mm256_and_pd(CountsNotZeroFour(p.counts + i), _mm256_cmp_pd(q, radiusSquared, _CMP_LT_OQ));
        if (p.gaps) visit = _mm256_andnot_pd(GapsClearChordsFour(p.gaps + 2 * i, tip, margin, most), visit);
        _mm256_storeu_pd(out->most + (i - first), most);
        bits |= uint64_t(_mm256_movemask_pd(visit)) << (i - first);
    }
    *next = i;
    return bits;
}

// SphereOpenBitsFour of a row with cylinders: each solid's squared half chord kept as well.
__attribute__((target("avx2"))) uint64_t CylinderOpenBitsFour(const AcrossFirstPass& p, int first, int last,
                                                              AcrossChunkRadicands* out, int* next)
{
    uint64_t bits = 0;
    const __m256d centre = _mm256_set1_pd(p.C0), rowTerm = _mm256_set1_pd(p.e22), radiusSquared = _mm256_set1_pd(p.RR);
    const __m256d tip = _mm256_set1_pd(p.tipT), margin = _mm256_set1_pd(p.offset);
    int i = first;
    for (; i + 3 <= last; i += 4) {
        const __m256d c1 = _mm256_loadu_pd(p.x + i);
        __m256d columnRadicand = _mm256_setzero_pd(), shankRadicand = _mm256_setzero_pd();
        if (p.cylinders) {
            columnRadicand = AcrossRadicandsFour(*p.column, c1);
            shankRadicand = AcrossRadicandsFour(*p.shank, c1);
        }
        __m256d sphereRadicand = _mm256_setzero_pd();
        if (p.ball) {
            const __m256d e1 = _mm256_sub_pd(centre, c1);
            const __m256d q = _mm256_add_pd(_mm256_mul_pd(e1, e1), rowTerm);
            sphereRadicand =
                _mm256_and_pd(_mm256_cmp_pd(q, radiusSquared, _CMP_LT_OQ), _mm256_sub_pd(radiusSquared, q));
        }
        const __m256d most = _mm256_max_pd(sphereRadicand, _mm256_max_pd(shankRadicand, columnRadicand));
        __m256d visit =
            _mm256_and_pd(CountsNotZeroFour(p.counts + i), _mm256_cmp_pd(most, _mm256_setzero_pd(), _CMP_GT_OQ));
        if (p.gaps) visit = _mm256_andnot_pd(GapsClearChordsFour(p.gaps + 2 * i, tip, margin, most), visit);
        const int k = i - first;
        _mm256_storeu_pd(out->most + k, most);
        _mm256_storeu_pd(out->column + k, columnRadicand);
        _mm256_storeu_pd(out->shank + k, shankRadicand);
        _mm256_storeu_pd(out->sphere + k, sphereRadicand);
        bits |= uint64_t(_mm256_movemask_pd(visit)) << k;
    }
    *next = i;
    return bits;
}
#endif

// The cylinder IntersectColumn cuts from base B at height H, as an AcrossCylinder.
AcrossCylinder ChooseAcrossColumn(const ToolShape& tool, const double B[3], double R, double H)
{
    const ToolCutGeometry& g = *tool.g;
    AcrossCylinder s{0, B, R, 0.0};
    if (g.cuttingTopRadius > g.neckRadius) {
        if (H < tool.edgeLength) s = AcrossCylinder{1, B, R, tool.edgeLength - H};
    } else if (g.cuttingTopRadius != g.shankRadius) {
        if (H < tool.cuttingLength) s = AcrossCylinder{1, B, R, tool.cuttingLength - H};
    } else {
        s.kind = 2;
    }
    return s;
}

thread_local AcrossPosition t_AcrossPositions[3];

}  // namespace

void SetUpAcrossPosition(const ToolShape& tool, DexelDirectionBlock* block, AcrossPosition* p)
{
    p->sweep = g_SweepSerial;
    p->index = t_PositionIndex;
    const DexelSweepState* st = block->sweep;
    const double* n = st->axisVector;
    // The probe of a position's contact (contact_depth.h) sweeps these rows by the general loop.
    p->across = CutsAcrossAxis(tool, n) && !st->contactProbe;
    if (!p->across) return;
    const int h = n[0] == 0.0 ? 1 : 0;
    p->h = h;
    p->nh = n[h];
    const ToolCutGeometry& g = *tool.g;
    const bool ball = tool.type == TOOL_BALL;
    p->ball = ball;
    p->column = ball ? ChooseAcrossColumn(tool, st->cornerCentrePoint, g_CutBoundRadius, g.cornerCentreHeight)
                     : ChooseAcrossColumn(tool, st->basePoint, tool.diameter / 2.0, 0.0);
    p->shank = AcrossCylinder{g.hasShank ? 2 : 0, st->shankBasePoint, g.shankRadius, 0.0};
    p->columnRows = StartAcrossRows(p->column, h, p->nh);
    p->shankRows = StartAcrossRows(p->shank, h, p->nh);
    const double* C = st->cornerCentrePoint;
    p->R = g_CutBoundRadius;
    // Every chord lies within its solid's centre -+ its root: a ray whose material lies farther from
    // the tip than the largest root (by a margin far above the rounding of the roots, their centres'
    // offsets from the tip included) is passed over on squares, without the roots.
    const double tipT = st->basePoint[2];
    double offset = 1e-9 * (1.0 + std::fabs(tipT));
    offset += std::max({ball ? std::fabs(C[2] - tipT) : 0.0, p->column.kind ? std::fabs(p->column.B[2] - tipT) : 0.0,
                        p->shank.kind ? std::fabs(p->shank.B[2] - tipT) : 0.0});
    p->offset = offset;
    p->inversePitch = 1.0 / block->pitch;
    const int f = block->rayAxis;
    // The known empty stretches serve tools along Z, whose X- and Y-rays sit at fixed heights
    // under the tool's path; under a tool along X or Y they cost more than they save. The axis is
    // given in the family's frame: cross axis h is the work's Z for a tool along Z.
    const bool alongZ = (h == 0 ? block->crossAxis1 : block->crossAxis2) == 2;
    p->gaps = alongZ && (f == 0 || f == 1) && block->counts == g_RaySummaries.gapCounts[f]
                  ? g_RaySummaries.gapEntries[f]
                  : nullptr;
    p->planeFactor2 = t_ToolAxisPlane[block->crossAxis2];
    AcrossRowCut* row = &p->cut;
    row->block = block;
    row->tops = block->counts == g_RaySummaries.topCounts ? g_RaySummaries.tops : nullptr;
    row->tipT = tipT;
    row->rowArea = block->pitch * block->pitch;
    row->lastCell1 = block->crossCellCount1;
    row->plane1 = t_ToolAxisPlane[block->crossAxis1];
    row->plane3 = t_ToolAxisPlane[3];
    const bool feed = g_HeldCutContext.motionKind > MOTION_RAPID;
    row->colour[0] = feed ? g_HeldCutContext.toolPen : t_CutColour[0];
    row->colour[1] = feed ? g_HeldCutContext.toolPen : t_CutColour[1];
    row->bandTest = feed && !g_HeldCutContext.cycleRapidInHole;
    row->heightFactor = t_ToolAxisPlane[block->rayAxis];
    row->levelRays = row->heightFactor == 0.0;
    row->band = t_ToolAxisPlane[5];
    row->tag[0] = t_CutLineTag[0];
    row->tag[1] = t_CutLineTag[1];
    row->heightCheck = CutLengthCheck() > 0;
    row->chipCheck = g_HeldCutContext.chipWidthCheck > 0;
}

// Set up at the row's first chunk with a ray left open (some rows have none): the position's values
// and the row's own.
__attribute__((noinline)) void SetUpAcrossRowCut(AcrossRowCut* row, const AcrossRowRays& rays)
{
    const AcrossPosition& p = *rays.position;
    DexelDirectionBlock* block = rays.block;
    const int i2 = rays.i2;
    *row = p.cut;
    row->block = block;  // the calling thread's copy (the position's values may have been found on another's)
    row->scratch = rays.scratch;
    row->volumeTerms = rays.volumeTerms;
    row->endCount = rays.endCount;
    row->i2 = i2;
    row->c2 = block->crossCoordinates2[i2];
    if (row->tops) row->tops += int64_t(i2) * block->crossNodeCount1;
    // Halving is exact: the weight is the same whichever side is halved first.
    if (i2 == 0 || i2 == block->crossCellCount2) row->rowArea *= 0.5;
    row->plane2 = p.planeFactor2 * row->c2;
    ReadRowBox(row);
}

namespace {

// The position's values for the rows of the calling thread's block (found at its first row there).
__attribute__((always_inline)) inline const AcrossPosition& GetAcrossPosition(const ToolShape& tool,
                                                                              DexelDirectionBlock* block)
{
    AcrossPosition& p = t_AcrossPositions[block->rayAxis];
    if (p.sweep != g_SweepSerial || p.index != t_PositionIndex) SetUpAcrossPosition(tool, block, &p);
    return p;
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
inline bool
CutAcrossRayInPlace(AcrossRowCut& row, int i1, int d, double c1, double* material, int n, int j, double t0, double t1,
                    BodyCutOptions options)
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
        if (row.bandTest && row.levelRays) {
            const uint8_t outside = std::fabs(plane) > row.band;
            colour[0] |= outside;
            colour[1] |= outside;
        } else if (row.bandTest) {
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
        AddVolumeTerm(row.volumeTerms, volume);
    }
    // NoteRemovedPiecesAt with the marked box as the row holds it.
    *row.endCount += pieceEnds;
    const int lower1 = b->crossLowerBlock1[i1], upper1 = b->crossUpperBlock1[i1];
    if (!(row.boxHoldsRow && pieces[0] >= row.boxLow && pieces[pieceEnds - 1] <= row.boxHigh &&
          lower1 >= row.boxFirst1 && upper1 <= row.boxLast1)) {
        // Else most lie in a box marked a little earlier, which then becomes the row's.
        if (const CutScratch::MarkedBox* known =
                FindMarkedBox(row.scratch, b, lower1, upper1, b->crossLowerBlock2[row.i2], b->crossUpperBlock2[row.i2],
                              pieces[0], pieces[pieceEnds - 1])) {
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
// The rays just beyond a row's reach on either side are those the next positions of a pass reach
// first when it moves along the row (by a ray or two a position): last cut a pass or more ago, their
// counts, known empty stretches (gaps: the row's, or null), ends, attributes and values are asked for
// now and arrive while this row is cut.
inline void PrefetchRaysBesideReach(const DexelDirectionBlock* block, int rowBase, int low1, int high1,
                                    const float* gaps)
{
    const int c = block->capacity;
    for (int i1 : {low1 - 2, low1 - 1, high1 + 1, high1 + 2}) {
        if (i1 < 0 || i1 >= block->crossNodeCount1) continue;
        const size_t slot = size_t(rowBase + i1) * size_t(c);
        __builtin_prefetch(block->counts + rowBase + i1);
        if (gaps) __builtin_prefetch(gaps + 2 * i1);
        __builtin_prefetch(block->ends + slot);
        __builtin_prefetch(block->ends + slot + size_t(c) - 1);
        __builtin_prefetch(block->attributes + slot);
        __builtin_prefetch(block->values + slot + size_t(c) - 1);
    }
}

// The cut of ray i1 (index d, cnt ends in material, at c1) of a sphere-only row that the first pass
// left open: most, its squared half chord; gap, its known empty stretch (null: none). Expanded in
// the row's loop, which holds the row's values in registers.
__attribute__((always_inline)) inline void CutOpenSphereRay(const AcrossRowRays& rays, AcrossRowCut& row, int i1, int d,
                                                            int cnt, double c1, double most, float* gap,
                                                            double* material, double tipT, double offset, double C2)
{
    const int j = MaterialNextToPointOrClear(material, cnt, tipT, offset, most, gap);
    if (j < 0) return;
    const double root = std::sqrt(most);
    const double t0 = C2 - root, t1 = C2 + root;
    const BodyCutOptions options{false, true};
    if (CutAcrossRayInPlace(row, i1, d, c1, material, cnt, j, t0, t1, options)) return;
    IntervalList list;
    AddInterval(&list, t0, t1);
    RayContext ray;
    SetUpRay(&ray, rays.block, i1, rays.i2, rays.scratch, nullptr, rays.volumeTerms, rays.endCount);
    SubtractBodyIntervals(ray, list, options);
    ReadRowBox(&row);
}

// CutOpenSphereRay of a row with cylinders: each solid's squared half chord as the first pass found it.
__attribute__((always_inline)) inline void CutOpenCylinderRay(const ToolShape& tool, const AcrossRowRays& rays,
                                                              AcrossRowCut& row, const AcrossCylinder& column,
                                                              const AcrossCylinder& shank, int i1, int d, int cnt,
                                                              double c1, double most, double columnRadicand,
                                                              double shankRadicand, double sphereRadicand, float* gap,
                                                              double* material, double tipT, double offset,
                                                              const double* C)
{
    const bool ball = tool.type == TOOL_BALL;
    // Left where clear: the gap around the tip is kept for the next positions.
    const int j = MaterialNextToPointOrClear(material, cnt, tipT, offset, most, gap);
    if (j < 0) return;
    double shankChord[2];
    const int shankCount = ChordOfRadicand(shank.B[2], shankRadicand, shankChord);
    IntervalList list;
    bool verticalSingle = false, triedInPlace = false;
    if (ball) {
        // The ball's column stands on the sphere's centre with the sphere's radius, so where it
        // meets the ray its radicand is at least the sphere's (the same terms, one more square
        // added to the sphere's): its chord holds the sphere's and is their hull, end for end.
        double upper[2];
        const int upperCount = ChordOfRadicand(C[2], columnRadicand > 0.0 ? columnRadicand : sphereRadicand, upper);
        // Without the shank's chord the join leaves the chord as it is: the ray's one candidate,
        // tried in place from the registers before it is put in a list.
        if (shankCount != 2 && upperCount == 2) {
            if (CutAcrossRayInPlace(row, i1, d, c1, material, cnt, j, upper[0], upper[1], BodyCutOptions{false, true}))
                return;
            triedInPlace = true;
        }
        if (upperCount == 2) AddInterval(&list, upper[0], upper[1]);
        if (shankCount == 2) JoinUpperParts(&list, 0, nullptr, shankCount, shankChord);
    } else {
        double columnChord[2];
        const int columnCount = ChordOfRadicand(column.B[2], columnRadicand, columnChord);
        JoinColumnAndShank(&list, columnCount, columnChord, shankCount, shankChord);
        verticalSingle = tool.type == TOOL_VERTICAL && list.count == 2;
    }
    const BodyCutOptions options{verticalSingle, true};
    if (!triedInPlace && list.count == 2 &&
        CutAcrossRayInPlace(row, i1, d, c1, material, cnt, j, list.ends[0], list.ends[1], options))
        return;
    RayContext ray;
    SetUpRay(&ray, rays.block, i1, rays.i2, rays.scratch, nullptr, rays.volumeTerms, rays.endCount);
    SubtractBodyIntervals(ray, list, options);
    ReadRowBox(&row);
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
    const AcrossFirstPass pass{x, rowCounts, gaps, nullptr, nullptr, false, true, C0, e22, RR, tipT, offset};
    const bool fourLanes = SummaryFourLanes();
    for (int first = rays.low1; first <= high1; first += kAcrossChunk) {
        const int last = std::min(high1, first + kAcrossChunk - 1);
        AcrossChunkRadicands radicands;
        double* const mostOf = radicands.most;
        uint64_t open = 0;
        int i1 = first;
#if defined(__x86_64__) && defined(__GNUC__)
        if (fourLanes) open = SphereOpenBitsFour(pass, first, last, &radicands, &i1);
#endif
#if defined(__SSE2__)
        {
            const __m128d centre = _mm_set1_pd(C0), rowTerm = _mm_set1_pd(e22), radiusSquared = _mm_set1_pd(RR);
            const __m128d tip = _mm_set1_pd(tipT), margin = _mm_set1_pd(offset);
            for (; i1 < last; i1 += 2) {
                const __m128d e1 = _mm_sub_pd(centre, _mm_loadu_pd(x + i1));
                const __m128d q = _mm_add_pd(_mm_mul_pd(e1, e1), rowTerm);
                const __m128d most = _mm_sub_pd(radiusSquared, q);
                __m128d visit = _mm_and_pd(CountsNotZeroTwo(rowCounts + i1), _mm_cmplt_pd(q, radiusSquared));
                if (gaps) visit = _mm_andnot_pd(GapsClearChordsTwo(gaps + 2 * i1, tip, margin, most), visit);
                _mm_storeu_pd(mostOf + (i1 - first), most);
                open |= uint64_t(_mm_movemask_pd(visit)) << (i1 - first);
            }
        }
#endif
        for (; i1 <= last; i1++) {
            const double e1 = C0 - x[i1];
            const double q = e1 * e1 + e22;
            const double most = RR - q;
            bool visit = (rowCounts[i1] != 0) & (q < RR);
            if (gaps) visit &= !GapClearsChords(gaps + 2 * i1, tipT, offset, most);
            mostOf[i1 - first] = most;
            open |= uint64_t(visit) << (i1 - first);
        }
        if (open != 0 && !row.block) SetUpAcrossRowCut(&row, rays);
        for (; open != 0; open &= open - 1) {
            i1 = first + __builtin_ctzll(open);
            const int cnt = rowCounts[i1];
            const int d = i1 + rowBase;
            double* material = AcrossRayEnds(block, ends, capacity, d, cnt, rays.scratch);
            CutOpenSphereRay(rays, row, i1, d, cnt, x[i1], mostOf[i1 - first], gaps ? gaps + 2 * i1 : nullptr, material,
                             tipT, offset, C2);
        }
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
    const AcrossFirstPass pass{x, rowCounts, gaps, &rowColumn, &rowShank, cylinders, ball, C0, e22, RR, tipT, offset};
    const bool fourLanes = SummaryFourLanes();
    for (int first = rays.low1; first <= high1; first += kAcrossChunk) {
        const int last = std::min(high1, first + kAcrossChunk - 1);
        AcrossChunkRadicands radicands;
        double* const mostOf = radicands.most;
        double* const columnOf = radicands.column;
        double* const shankOf = radicands.shank;
        double* const sphereOf = radicands.sphere;
        uint64_t open = 0;
        int i1 = first;
#if defined(__x86_64__) && defined(__GNUC__)
        if (fourLanes) open = CylinderOpenBitsFour(pass, first, last, &radicands, &i1);
#endif
#if defined(__SSE2__)
        {
            const __m128d centre = _mm_set1_pd(C0), rowTerm = _mm_set1_pd(e22), radiusSquared = _mm_set1_pd(RR);
            const __m128d tip = _mm_set1_pd(tipT), margin = _mm_set1_pd(offset);
            for (; i1 < last; i1 += 2) {
                const __m128d c1 = _mm_loadu_pd(x + i1);
                __m128d columnRadicand = _mm_setzero_pd(), shankRadicand = _mm_setzero_pd();
                if (cylinders) {
                    columnRadicand = AcrossRadicandsTwo(rowColumn, c1);
                    shankRadicand = AcrossRadicandsTwo(rowShank, c1);
                }
                __m128d sphereRadicand = _mm_setzero_pd();
                if (ball) {
                    const __m128d e1 = _mm_sub_pd(centre, c1);
                    const __m128d q = _mm_add_pd(_mm_mul_pd(e1, e1), rowTerm);
                    sphereRadicand = _mm_and_pd(_mm_cmplt_pd(q, radiusSquared), _mm_sub_pd(radiusSquared, q));
                }
                // std::max({a, b, c}) takes b where a < b, then c where the result < c: _mm_max_pd(b, a).
                const __m128d most = _mm_max_pd(sphereRadicand, _mm_max_pd(shankRadicand, columnRadicand));
                __m128d visit = _mm_and_pd(CountsNotZeroTwo(rowCounts + i1), _mm_cmpgt_pd(most, _mm_setzero_pd()));
                if (gaps) visit = _mm_andnot_pd(GapsClearChordsTwo(gaps + 2 * i1, tip, margin, most), visit);
                const int k = i1 - first;
                _mm_storeu_pd(mostOf + k, most);
                _mm_storeu_pd(columnOf + k, columnRadicand);
                _mm_storeu_pd(shankOf + k, shankRadicand);
                _mm_storeu_pd(sphereOf + k, sphereRadicand);
                open |= uint64_t(_mm_movemask_pd(visit)) << k;
            }
        }
#endif
        for (; i1 <= last; i1++) {
            const double c1 = x[i1];
            double columnRadicand = 0.0, shankRadicand = 0.0;
            if (cylinders) {
                columnRadicand = AcrossRadicandOfRay(rowColumn, c1);
                shankRadicand = AcrossRadicandOfRay(rowShank, c1);
            }
            // IntersectSphere's arithmetic.
            double sphereRadicand = 0.0;
            if (ball) {
                const double e1 = C0 - c1;
                const double q = e1 * e1 + e22;
                sphereRadicand = q < RR ? RR - q : 0.0;
            }
            const double most = std::max({columnRadicand, shankRadicand, sphereRadicand});
            bool visit = (rowCounts[i1] != 0) & (most > 0.0);
            if (gaps) visit &= !GapClearsChords(gaps + 2 * i1, tipT, offset, most);
            const int k = i1 - first;
            mostOf[k] = most;
            columnOf[k] = columnRadicand;
            shankOf[k] = shankRadicand;
            sphereOf[k] = sphereRadicand;
            open |= uint64_t(visit) << k;
        }
        if (open != 0 && !row.block) SetUpAcrossRowCut(&row, rays);
        for (; open != 0; open &= open - 1) {
            i1 = first + __builtin_ctzll(open);
            const int cnt = rowCounts[i1];
            const int k = i1 - first;
            const int d = i1 + rowBase;
            double* material = AcrossRayEnds(block, ends, capacity, d, cnt, rays.scratch);
            CutOpenCylinderRay(tool, rays, row, column, shank, i1, d, cnt, x[i1], mostOf[k], columnOf[k], shankOf[k],
                               sphereOf[k], gaps ? gaps + 2 * i1 : nullptr, material, tipT, offset, C);
        }
    }
}

}  // namespace

bool CutsAcrossAxis(const ToolShape& tool, const double n[3])
{
    if (!(tool.rayCut == TOOL_CUT_BALL || tool.rayCut == TOOL_CUT_FLAT) || !(tool.cornerRadius >= 0.0)) return false;
    return n[2] == 0.0 && ((n[0] == 0.0 && std::fabs(n[1]) == 1.0) || (n[1] == 0.0 && std::fabs(n[0]) == 1.0));
}

bool SetUpAcrossRowOfPosition(const AcrossPosition& p, DexelDirectionBlock* block, const DexelSweepState* st, int i2,
                              CutScratch* scratch, std::vector<double>* volumeTerms, int* endCount, AcrossRowSetUp* row)
{
    AcrossRowRays& rays = row->rays;
    rays.position = &p;
    rays.block = block;
    rays.i2 = i2;
    rays.scratch = scratch;
    rays.volumeTerms = volumeTerms;
    rays.endCount = endCount;
    rays.counts = block->counts + i2 * block->crossNodeCount1;
    const double* C = st->cornerCentrePoint;
    rays.C = C;
    const double R = p.R;
    rays.tipT = p.cut.tipT;
    rays.offset = p.offset;
    const double c2 = block->crossCoordinates2[i2];
    const double e2 = C[1] - c2;
    row->column = SetUpAcrossRow(p.column, p.columnRows, p.h, p.nh, c2);
    row->shank = SetUpAcrossRow(p.shank, p.shankRows, p.h, p.nh, c2);
    rays.gaps = p.gaps ? p.gaps + 2 * int64_t(i2) * block->crossNodeCount1 : nullptr;
    int low1 = st->rangeLow1, high1 = st->rangeHigh1;
    if (!NarrowAcrossRowToRadicands(block, p.inversePitch, p.ball, C, R, e2, row->column, row->shank, &low1, &high1))
        return false;
    rays.low1 = low1;
    rays.high1 = high1;
    rays.x = block->crossCoordinates1;
    rays.RR = R * R;
    rays.e22 = e2 * e2;
    row->sphereOnly = p.ball && !CylinderMeetsRays(row->column, rays.x, low1, high1) &&
                      !CylinderMeetsRays(row->shank, rays.x, low1, high1);
    return true;
}

bool SweepRowAcrossAxis(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch,
                        std::vector<double>* volumeTerms, int* endCount)
{
    const AcrossPosition& p = GetAcrossPosition(tool, block);
    if (!p.across) return false;
    AcrossRowSetUp set;
    if (!SetUpAcrossRowOfPosition(p, block, block->sweep, i2, scratch, volumeTerms, endCount, &set)) return true;
    const AcrossRowRays& rays = set.rays;
    PrefetchRaysBesideReach(block, i2 * block->crossNodeCount1, rays.low1, rays.high1, rays.gaps);
    AcrossRowCut row;
    row.block = nullptr;  // set up by the first chunk with a ray left open
    if (set.sphereOnly)
        SweepSphereOnlyAcrossRow(rays, row);
    else
        SweepCylindersAcrossRow(tool, rays, row, p.column, p.shank, set.column, set.shank);
    return true;
}

void CutAcrossRayOfRow(const ToolShape& tool, const AcrossRowSetUp& set, AcrossRowCut* cut, int i1)
{
    const AcrossRowRays& rays = set.rays;
    const AcrossPosition& p = *rays.position;
    DexelDirectionBlock* block = rays.block;
    const int cnt = rays.counts[i1];
    const double c1 = rays.x[i1];
    const double* C = rays.C;
    const double tipT = rays.tipT, offset = rays.offset;
    float* gap = rays.gaps ? rays.gaps + 2 * i1 : nullptr;
    const int d = i1 + rays.i2 * block->crossNodeCount1;
    // The first pass's tests of the one ray, as its last rays take them.
    if (set.sphereOnly) {
        const double e1 = C[0] - c1;
        const double q = e1 * e1 + rays.e22;
        const double most = rays.RR - q;
        bool visit = (cnt != 0) & (q < rays.RR);
        if (gap) visit &= !GapClearsChords(gap, tipT, offset, most);
        if (!visit) return;
        if (!cut->block) SetUpAcrossRowCut(cut, rays);
        double* material = AcrossRayEnds(block, block->ends, block->capacity, d, cnt, rays.scratch);
        CutOpenSphereRay(rays, *cut, i1, d, cnt, c1, most, gap, material, tipT, offset, C[2]);
        return;
    }
    const bool ball = tool.type == TOOL_BALL;
    const bool cylinders = set.column.kind != 0 || set.shank.kind != 0;
    double columnRadicand = 0.0, shankRadicand = 0.0;
    if (cylinders) {
        columnRadicand = AcrossRadicandOfRay(set.column, c1);
        shankRadicand = AcrossRadicandOfRay(set.shank, c1);
    }
    double sphereRadicand = 0.0;
    if (ball) {
        const double e1 = C[0] - c1;
        const double q = e1 * e1 + rays.e22;
        sphereRadicand = q < rays.RR ? rays.RR - q : 0.0;
    }
    const double most = std::max({columnRadicand, shankRadicand, sphereRadicand});
    bool visit = (cnt != 0) & (most > 0.0);
    if (gap) visit &= !GapClearsChords(gap, tipT, offset, most);
    if (!visit) return;
    if (!cut->block) SetUpAcrossRowCut(cut, rays);
    double* material = AcrossRayEnds(block, block->ends, block->capacity, d, cnt, rays.scratch);
    CutOpenCylinderRay(tool, rays, *cut, p.column, p.shank, i1, d, cnt, c1, most, columnRadicand, shankRadicand,
                       sphereRadicand, gap, material, tipT, offset, C);
}

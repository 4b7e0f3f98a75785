// The Z-rows under a ball along +Z cut at a run of positions together, with the moved tops of the
// rays carried beside the row from position to position.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "simulation/kernel/block_marks.h"
#include "simulation/kernel/run_chord_lanes.h"
#include "simulation/kernel/run_rows.h"
#include "simulation/kernel/summary_bit_tests.h"
#include "simulation/kernel/sweep_row_runs.h"

namespace {

// What SweepZRowAtRun reads of run position r.
inline const UnderBallPosition& UnderBallValues(const AcrossRun& run, int r)
{
    return run.underBall[run.indices[size_t(r)]];
}

// Reads ray i1's top interval (the ray as GetRayEndsForCut gives it): its entry, its exit (the top) and
// the exit below it; a ray without material has its top at -inf, which every tip clears.
inline void ReadTop(const RowRays& r, int i1, int member)
{
    DexelDirectionBlock* block = r.block;
    const int d = r.rowBase + i1;
    const int n = block->counts[d];
    r.state[i1] = n <= DEXEL_MAX_ENDS ? kRayRead : kRayReadTooLong;
    r.count[i1] = n;
    r.interval[i1] = n - 2;
    if (n >= 2) {
        const double* material = GetRayEndsForCut(block, block->capacity, d, n, r.scratch);
        r.below[i1] = n >= 3 ? material[n - 3] : -HUGE_VAL;
        r.entry[i1] = material[n - 2];
        r.exit[i1] = material[n - 1];
    } else {
        r.below[i1] = r.entry[i1] = r.exit[i1] = -HUGE_VAL;
    }
    r.exitMember[i1] = -1;
    r.reader[i1] = member;
}

// Stores the top the run moved on ray i1 where the ray keeps it (with the colour and tag of the member
// that moved it last, as MoveTopUnderBall gives them, and the top summary entry) and marks the display
// blocks of the pieces it removed (end to end: those of their hull). The ray is read again at its next
// chord.
void StoreMovedTop(const AcrossRun& run, const RowRays& r, int i1)
{
    r.state[i1] = kRayNotRead;
    const int64_t mover = r.exitMember[i1];
    if (mover < 0) return;
    const UnderBallPosition& u = UnderBallValues(run, run.members[size_t(mover)]);
    DexelDirectionBlock* block = r.block;
    const int d = r.rowBase + i1, n = r.count[i1], c = block->capacity;
    const double top = r.exit[i1];
    const double c1 = block->crossCoordinates1[i1], c2 = block->crossCoordinates2[r.i2];
    const double plane = u.planeFactor1 * c1 + u.planeFactor2 * c2 + u.planeOffset;
    uint8_t colour = u.baseColour;
    if (u.bandTest && std::fabs(u.planeFactorRay * top + plane) > u.bandHeight) colour |= 1;
    r.tops[i1] = TopBound(top);
    double from;  // where the top lay when the ray was read
    if (n <= c) {
        const size_t slot = size_t(d) * size_t(c) + size_t(n - 1);
        from = block->ends[slot];
        block->ends[slot] = top;
        block->attributes[slot] = colour;
        block->values[slot] = u.tag;
    } else if (IsDexelCompactCapacity(c) && !DexelSlotHoldsBlock(block->ends + d)) {
        from = block->ends[d];
        StoreCompactRayTop(block, r.scratch, d, top, colour, u.tag);
    } else {
        double* material = GetDexelEndsPointer(d, c, block->counts, block->ends);
        uint8_t* attributes = GetDexelAttributesPointer(d, c, block->counts, block->ends, block->attributes);
        int32_t* values = GetDexelValuesPointer(d, c, block->counts, block->ends, block->values);
        from = material[n - 1];
        material[n - 1] = top;
        attributes[n - 1] = colour;
        values[n - 1] = u.tag;
    }
    const double pieces[2] = {top, from};
    MarkRayBlocksAt(block, r.scratch, i1, r.i2, pieces, 2);
}

// Ray i1 cut at member k the row's own way, on the ray as it stands (its moved top stored first).
void CutTopTheRowsWay(const ToolShape& tool, AcrossRun* run, const RowRays& r, size_t k, int i1)
{
    if (r.state[i1] != kRayNotRead) StoreMovedTop(*run, r, i1);
    InstallRunPosition(run, r.block, run->members[k]);
    run->ownTerms.clear();
    CutZRayUnderBall(tool, r.block, r.i2, r.scratch, &run->ownTerms, &run->endCounts[k], i1);
    AppendOwnTerms(run);
}

// What one member's cut of a Z-row works with, held in registers through its loop (as MemberCut).
struct MemberTop {
    const ToolShape* tool;
    AcrossRun* run;
    size_t k;
    int member, high1;
    const UnderBallPosition* u;
    double C0, C2, RR, tipT, e22, c2, rowArea, sideArea;
    int lastCell1;
    double* terms;
    size_t size;
    int ends;
};

// Member m's cut of ray i1 of the Z-row: a ray beside the sphere (and the shank) or whose top the tip
// or the sphere's lower crossing clears is passed over (a ray not read yet, on its summary entry where
// that shows it); a ray whose top interval only loses the part above the candidate's start (the
// sphere's and the column's hull reaching above the top) has its top moved down in the row's states,
// as MoveTopUnderBall moves it; any other ray is cut the row's own way.
__attribute__((always_inline)) inline void CutMemberTopRay(MemberTop& m, const RowRays& r, int i1)
{
    const UnderBallPosition& u = *m.u;
    const AxialUpperParts& parts = u.parts;
    const double c1 = r.block->crossCoordinates1[i1];
    const double e1 = m.C0 - c1;
    const double q = e1 * e1 + m.e22;
    if (q < m.RR) {
        // IntersectSphere's arithmetic.
        const double root = std::sqrt(m.RR - q);
        const double sphere0 = m.C2 - root;
        uint8_t rayState = r.state[i1];
        if (rayState == kRayNotRead) {
            // The summary's bound lies at or above the top.
            const double bound = r.tops[i1];
            if (m.tipT >= bound || sphere0 >= bound) return;
            ReadTop(r, i1, m.member);
            rayState = r.state[i1];
        }
        const double top = r.exit[i1];
        if (m.tipT >= top || sphere0 >= top) return;
        // The column and shank as IntersectAxialUpperParts finds them.
        const bool column = AxialColumnMeetsRay(parts, c1, m.c2);
        const bool shank = u.hasShank && AxialShankMeetsRay(parts, c1, m.c2);
        double t0 = sphere0, t1 = m.C2 + root;
        if (column) {
            if (parts.column[0] < t0) t0 = parts.column[0];
            if (parts.column[1] > t1) t1 = parts.column[1];
        }
        const int n = r.count[i1];
        if (!shank && rayState == kRayRead && n >= 2 && t1 - t0 >= kMinChord && t0 < top && r.entry[i1] < t0 &&
            !(t1 < top) && (n == 2 || r.below[i1] <= t0)) {
            m.terms[m.size++] = 0.0 + (top - t0) * RayArea(m, i1);
            m.ends += 2;
            r.exit[i1] = t0;
            r.exitMember[i1] = m.member;
            return;
        }
    } else if (!u.hasShank) {
        return;  // beside the sphere the column misses the ray too (the same sum of squares)
    }
    AcrossRun* run = m.run;
    run->termCount = m.size;
    run->endCounts[m.k] += m.ends;
    m.ends = 0;
    CutTopTheRowsWay(*m.tool, run, r, m.k, i1);
    m.size = run->termCount;
    m.terms = MakeTermRoom(run, m.size + size_t(m.high1 - i1) + kTermSlack);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The Z-row's rays low1 .. high1 four at a time, as CutMemberTopRay cuts them one at a time (the same
// operations per lane): four rays that are passed over or have their tops moved (as most are) are
// cut together, their terms listed in ray order; any other four one at a time. The column's kind 1
// root test is left to the rays one at a time where its squares leave it open.
__attribute__((target("avx2"))) void CutMemberTopsFour(MemberTop& m, const RowRays r, int low1, int high1)
{
    const UnderBallPosition& u = *m.u;
    const AxialUpperParts& parts = u.parts;
    const __m256d zero = _mm256_setzero_pd();
    const __m256d C0 = _mm256_set1_pd(m.C0), C2 = _mm256_set1_pd(m.C2), RR = _mm256_set1_pd(m.RR);
    const __m256d e22 = _mm256_set1_pd(m.e22), tipT = _mm256_set1_pd(m.tipT);
    const __m256d columnBase0 = _mm256_set1_pd(parts.columnBase[0]);
    const __m256d columnDy = _mm256_set1_pd(parts.columnBase[1] - m.c2);
    const double R = parts.columnRadius;
    const __m256d columnRR = _mm256_set1_pd(R * R), surelyIn = _mm256_set1_pd(parts.columnSurelyIn);
    const __m256d surelyOut = _mm256_set1_pd(parts.columnSurelyOut);
    const __m256d column0 = _mm256_set1_pd(parts.column[0]), column1 = _mm256_set1_pd(parts.column[1]);
    const bool shankTest = u.hasShank && parts.shankPossible;
    const __m256d shankBase0 = _mm256_set1_pd(parts.shankBase[0]);
    const __m256d shankDy = _mm256_set1_pd(parts.shankBase[1] - m.c2);
    const __m256d shankRR = _mm256_set1_pd(parts.shankRadius * parts.shankRadius);
    const __m256d leastChord = _mm256_set1_pd(kMinChord), rowArea = _mm256_set1_pd(m.rowArea);
    const __m256i read = _mm256_set1_epi64x(kRayRead), member = _mm256_set1_epi64x(m.member);
    const __m256i two = _mm256_set1_epi64x(2);
    const double* x = r.block->crossCoordinates1;
    double* const exits = r.exit;
    int64_t* const exitMembers = r.exitMember;
    double* terms = m.terms;
    size_t size = m.size;
    int ends = m.ends;
    int i1 = low1;
    for (; i1 + 3 <= high1; i1 += 4) {
        const __m256d c1 = _mm256_loadu_pd(x + i1);
        const __m256d e1 = _mm256_sub_pd(C0, c1);
        const __m256d q = _mm256_add_pd(_mm256_mul_pd(e1, e1), e22);
        const __m256d met = _mm256_cmp_pd(q, RR, _CMP_LT_OQ);
        const __m256d root = _mm256_sqrt_pd(_mm256_and_pd(_mm256_sub_pd(RR, q), met));
        const __m256d sphere0 = _mm256_sub_pd(C2, root);
        int32_t stateBytes;
        std::memcpy(&stateBytes, r.state + i1, sizeof stateBytes);
        const __m256i states = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(stateBytes));
        const __m256d notRead = _mm256_castsi256_pd(_mm256_cmpeq_epi64(states, _mm256_setzero_si256()));
        const __m256d movable = _mm256_castsi256_pd(_mm256_cmpeq_epi64(states, read));
        const __m256d bound = _mm256_cvtps_pd(_mm_loadu_ps(r.tops + i1));
        const __m256d top = _mm256_loadu_pd(exits + i1);
        const __m256d boundClears =
            _mm256_or_pd(_mm256_cmp_pd(tipT, bound, _CMP_GE_OQ), _mm256_cmp_pd(sphere0, bound, _CMP_GE_OQ));
        const __m256d topClears =
            _mm256_or_pd(_mm256_cmp_pd(tipT, top, _CMP_GE_OQ), _mm256_cmp_pd(sphere0, top, _CMP_GE_OQ));
        const __m256d passed = _mm256_and_pd(met, _mm256_blendv_pd(topClears, boundClears, notRead));
        // The column (its root test left to one ray at a time) and the shank.
        __m256d column = zero, columnOpen = zero;
        if (parts.columnKind != 0) {
            const __m256d dx = _mm256_sub_pd(columnBase0, c1);
            const __m256d qc = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(columnDy, columnDy));
            if (parts.columnKind != 1) {
                column = _mm256_cmp_pd(qc, columnRR, _CMP_LT_OQ);
            } else {
                column = _mm256_cmp_pd(qc, surelyIn, _CMP_LE_OQ);
                columnOpen = _mm256_andnot_pd(column, _mm256_cmp_pd(qc, surelyOut, _CMP_LT_OQ));
            }
        }
        __m256d shank = zero;
        if (shankTest) {
            const __m256d dx = _mm256_sub_pd(shankBase0, c1);
            shank = _mm256_cmp_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(shankDy, shankDy)), shankRR,
                                  _CMP_LT_OQ);
        }
        const __m256d t1Sphere = _mm256_add_pd(C2, root);
        const __m256d t0 =
            _mm256_blendv_pd(sphere0, column0, _mm256_and_pd(column, _mm256_cmp_pd(column0, sphere0, _CMP_LT_OQ)));
        const __m256d t1 =
            _mm256_blendv_pd(t1Sphere, column1, _mm256_and_pd(column, _mm256_cmp_pd(column1, t1Sphere, _CMP_GT_OQ)));
        const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.count + i1));
        const __m256i n = _mm256_cvtepi32_epi64(counts);
        const __m256d atLeastTwo = _mm256_castsi256_pd(_mm256_cmpgt_epi64(n, _mm256_set1_epi64x(1)));
        const __m256d onlyTwo = _mm256_castsi256_pd(_mm256_cmpeq_epi64(n, two));
        const __m256d entry = _mm256_loadu_pd(r.entry + i1), below = _mm256_loadu_pd(r.below + i1);
        __m256d moves = _mm256_and_pd(_mm256_andnot_pd(shank, movable), atLeastTwo);
        moves = _mm256_and_pd(moves, _mm256_cmp_pd(_mm256_sub_pd(t1, t0), leastChord, _CMP_GE_OQ));
        moves = _mm256_and_pd(moves, _mm256_cmp_pd(t0, top, _CMP_LT_OQ));
        moves = _mm256_and_pd(moves, _mm256_cmp_pd(entry, t0, _CMP_LT_OQ));
        moves = _mm256_and_pd(moves, _mm256_cmp_pd(t1, top, _CMP_NLT_UQ));
        moves = _mm256_and_pd(moves, _mm256_or_pd(onlyTwo, _mm256_cmp_pd(below, t0, _CMP_LE_OQ)));
        moves = _mm256_andnot_pd(_mm256_or_pd(passed, columnOpen), _mm256_and_pd(moves, met));
        moves = _mm256_andnot_pd(notRead, moves);
        __m256d handled = _mm256_or_pd(passed, moves);
        if (!u.hasShank) handled = _mm256_or_pd(handled, _mm256_cmp_pd(q, RR, _CMP_NLT_UQ));
        if (_mm256_movemask_pd(handled) != 15) {
            m.terms = terms;
            m.size = size;
            m.ends = ends;
            for (int l = 0; l < 4; l++) CutMemberTopRay(m, r, i1 + l);
            terms = m.terms;
            size = m.size;
            ends = m.ends;
            continue;
        }
        const int moved = _mm256_movemask_pd(moves);
        if (moved == 0) continue;
        const __m256d area = LaneAreas(m, i1, rowArea);
        const __m256d volumes = _mm256_add_pd(zero, _mm256_mul_pd(_mm256_sub_pd(top, t0), area));
        AppendMovedTerms(volumes, moved, terms, &size, &ends);
        _mm256_storeu_pd(exits + i1, _mm256_blendv_pd(top, t0, moves));
        MarkMovingMember(exitMembers + i1, member, moves);
    }
    m.terms = terms;
    m.size = size;
    m.ends = ends;
    for (; i1 <= high1; i1++) CutMemberTopRay(m, r, i1);
}
#endif

// Member k's cut of the Z-row's rays within its reach, four at a time where the processor allows it.
void CutMemberUnderBall(const ToolShape& tool, AcrossRun* run, const RowRays& r, size_t k)
{
    const AcrossRun::Row& row = run->reach[k];
    const UnderBallPosition& u = UnderBallValues(*run, run->members[k]);
    MemberTop m;
    m.tool = &tool;
    m.run = run;
    m.k = k;
    m.member = int(k);
    m.high1 = row.high1;
    m.u = &u;
    m.C0 = u.C[0];
    m.C2 = u.C[2];
    m.RR = u.RR;
    m.tipT = u.tipT;
    m.e22 = row.e2 * row.e2;
    m.c2 = r.block->crossCoordinates2[r.i2];
    m.rowArea = r.rowArea;
    m.sideArea = 0.5 * r.rowArea;
    m.lastCell1 = r.lastCell1;
    m.size = run->termCount;
    m.terms = MakeTermRoom(run, m.size + size_t(row.high1 - row.low1 + 1) + kTermSlack);
    m.ends = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (run->fourLanes) {
        CutMemberTopsFour(m, r, row.low1, row.high1);
    } else
#endif
    {
        for (int i1 = row.low1; i1 <= row.high1; i1++) CutMemberTopRay(m, r, i1);
    }
    run->termCount = m.size;
    run->endCounts[k] += m.ends;
}

}  // namespace

bool FindUnderBallRunValues(const ToolShape& tool, const DexelDirectionBlock& block, SweepPosition* positions,
                            int first, int last, int family, UnderBallPosition* values)
{
    // SweepRow's choice of SweepZRowUnderBall: a ball along +Z (the Z-rays along its axis) over the
    // family that the top summary describes, with no probe running.
    if (tool.type != TOOL_BALL || !(tool.cornerRadius >= 0.0) || block.counts != g_RaySummaries.topCounts ||
        positions[0].states[family].contactProbe)
        return false;
    DexelDirectionBlock positionBlock = block;
    const ToolCutGeometry& g = *tool.g;
    const double R = g_CutBoundRadius;
    const double reach = g.hasShank ? std::max(R, g.shankRadius) : R;
    const bool feed = g_HeldCutContext.motionKind > MOTION_RAPID;
    for (int j = first; j < last; j++) {
        SweepPosition& position = positions[j];
        const DexelSweepState* st = &position.states[family];
        const double* n = st->axisVector;
        if (!(n[0] == 0.0 && n[1] == 0.0 && n[2] > 0.0)) return false;
        SetCutPositionValues(position.toolAxisPlane, position.cutPoints);
        t_CutColour = position.colour;
        t_CutLineTag = position.lineTag;
        t_PositionIndex = j;
        positionBlock.sweep = &position.states[family];
        UnderBallPosition& u = values[j];
        u.C = st->cornerCentrePoint;
        u.tip[0] = st->basePoint[0];
        u.tip[1] = st->basePoint[1];
        u.tipT = st->basePoint[2];
        u.RR = R * R;
        u.outsideReach = reach * reach * (1.0 + 1e-9);
        u.hasShank = g.hasShank;
        FindAxialUpperParts(tool, &positionBlock, &u.parts);
        u.tops = g_RaySummaries.tops;
        u.baseColour = feed ? g_HeldCutContext.toolPen : t_CutColour[0];
        u.bandTest = feed && !g_HeldCutContext.cycleRapidInHole;
        u.tag = t_CutLineTag[0];
        u.planeFactor1 = t_ToolAxisPlane[block.crossAxis1];
        u.planeFactor2 = t_ToolAxisPlane[block.crossAxis2];
        u.planeOffset = t_ToolAxisPlane[3];
        u.planeFactorRay = t_ToolAxisPlane[block.rayAxis];
        u.bandHeight = t_ToolAxisPlane[5];
    }
    return true;
}

void BeginUnderBallRun(const UnderBallPosition* values, int family, AcrossRun* run)
{
    BeginAcrossRun(nullptr, family, run);
    run->underBall = values;
}

void SweepZRowAtRun(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch, AcrossRun* run,
                    const AcrossRunSink& sink)
{
    const size_t m = run->members.size();
    HoldMemberLists(run, m);
    // Each member's reach of the row (NarrowRowToReach's), and the reach of them all.
    int low = INT_MAX, high = INT_MIN;
    const double c2 = block->crossCoordinates2[i2];
    const double origin = block->crossCoordinates1[0], inversePitch = 1.0 / block->pitch;
    for (size_t k = 0; k < m; k++) {
        const int r = run->members[k];
        const UnderBallPosition& u = UnderBallValues(*run, r);
        const DexelSweepState* st = &run->positions[size_t(r)]->states[run->family];
        AcrossRun::Row& row = run->reach[k];
        run->endCounts[k] = 0;
        row.e2 = u.C[1] - c2;
        row.low1 = st->rangeLow1;
        row.high1 = st->rangeHigh1;
        const double dy = u.tip[1] - c2;
        const double rest = u.outsideReach - dy * dy;
        if (rest < 0.0 || row.low1 > row.high1) {
            row.low1 = 1;
            row.high1 = 0;
            continue;
        }
        const double half = std::sqrt(rest);
        const double first = std::floor((u.tip[0] - half - origin) * inversePitch) - 2.0;
        const double last = std::ceil((u.tip[0] + half - origin) * inversePitch) + 2.0;
        if (first > double(row.low1) && first <= double(row.high1)) row.low1 = int(first);
        if (last < double(row.high1) && last >= double(row.low1)) row.high1 = int(last);
        low = std::min(low, row.low1);
        high = std::max(high, row.high1);
    }
    if (low > high) return;
    RowRays r;
    PrepareRowRays(block, i2, scratch, low, high, UnderBallValues(*run, run->members[0]).tops, run, &r);
    for (size_t k = 0; k < m; k++) {
        if (run->reach[k].low1 > run->reach[k].high1) continue;
        run->termCount = 0;
        CutMemberUnderBall(tool, run, r, k);
        sink.take(sink.context, run->members[k], run->terms.data(), run->termCount, run->endCounts[k]);
    }
    for (int i1 = low; i1 <= high; i1++)
        if (r.state[i1] != kRayNotRead) StoreMovedTop(*run, r, i1);
}

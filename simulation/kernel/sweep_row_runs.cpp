// The rows across the axis of a ball or flat tool cut at a run of positions together, with the moved
// ends of the rays carried beside the row from position to position.
#include "simulation/kernel/sweep_row_runs.h"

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

namespace {

// A cylinder of a position as a row sees it: SetUpAcrossRow changes only its kind and radicand.
inline AcrossRowCylinder RowCylinder(const AcrossRowCylinder& position, int kind, double radicand)
{
    AcrossRowCylinder r = position;
    r.kind = kind;
    r.radicand = radicand;
    return r;
}

// The rays of a row (at cross 2 offset e2 from the sphere's centre C) whose radicands may be above 0
// at position p: *low1 .. *high1 narrowed to the hull of the solids' extents along the row (the
// sphere's circle, the cylinders' circles or, along the row, their heights where the row has a
// radicand), widened by the margins of NarrowAcrossRowToRadicands and a ray on either side, which
// covers the rounding of the node coordinates (origin + i pitch) against the estimate. False where
// no ray is within them; the range is kept where an extent is no number.
inline bool ReachOfRow(const DexelDirectionBlock* block, const AcrossPosition& p, const double* C, double e2,
                       const AcrossRowCylinder& column, const AcrossRowCylinder& shank, int* low1, int* high1)
{
    if (*low1 > *high1) return false;
    double low = HUGE_VAL, high = -HUGE_VAL;
    const double R = p.R;
    if (p.ball) {
        const double s = R * R - e2 * e2;
        if (s != s) return true;
        if (s > 0.0) {
            const double half = std::sqrt(s), margin = 1e-6 * (1.0 + std::fabs(C[0]) + R);
            low = C[0] - half - margin;
            high = C[0] + half + margin;
        }
    }
    for (const AcrossRowCylinder* r : {&column, &shank}) {
        if (r->kind == 0) continue;
        double a, b;
        if (!r->alongRow) {
            a = r->B0 - r->radius;
            b = r->B0 + r->radius;
        } else if (r->radicand > 0.0) {
            const double length = r->kind == 1 ? r->len : HUGE_VAL;
            a = r->nh > 0.0 ? r->B0 : r->B0 - length;
            b = r->nh > 0.0 ? r->B0 + length : r->B0;
        } else {
            continue;
        }
        const double margin =
            1e-6 * (1.0 + std::fabs(r->B0) + (r->alongRow ? (r->kind == 1 ? r->len : 0.0) : r->radius));
        if (!(a - margin <= b + margin)) return true;
        low = std::min(low, a - margin);
        high = std::max(high, b + margin);
    }
    if (!(low <= high)) return false;
    const double* x = block->crossCoordinates1;
    const double first = std::floor((low - x[0]) * p.inversePitch) - 1.0;
    const double last = std::ceil((high - x[0]) * p.inversePitch) + 1.0;
    if (first > double(*low1)) *low1 = first > double(*high1) ? *high1 + 1 : int(first);
    if (last < double(*high1)) *high1 = last < double(*low1) ? *low1 - 1 : int(last);
    return *low1 <= *high1;
}

// AcrossRun::Row::ownCut.
enum { kOwnCutNotSetUp = -2, kOwnCutNone = -1, kOwnCutSetUp = 0 };

// The ends of ray d where they can be edited in place; false for an inline compact ray (never in the
// families cut at runs).
inline bool FindRayEntries(DexelDirectionBlock* block, int d, int n, double** material, uint8_t** attributes,
                           int32_t** values)
{
    const int capacity = block->capacity;
    if (n <= capacity) {
        *material = block->ends + size_t(d) * size_t(capacity);
        *attributes = block->attributes + size_t(d) * size_t(capacity);
        *values = block->values + size_t(d) * size_t(capacity);
        return true;
    }
    *material = GetDexelEndsPointer(d, capacity, block->counts, block->ends);
    *attributes = GetDexelAttributesPointer(d, capacity, block->counts, block->ends, block->attributes);
    *values = GetDexelValuesPointer(d, capacity, block->counts, block->ends, block->values);
    return *material && *attributes && *values;
}

// The colour CutAcrossRayInPlace gives end side (0: an exit, 1: an entry) at t of the ray at c1 of a
// row (plane2: the row's term of the tip plane) at the position whose row cut values cut holds.
inline uint8_t CarriedEndColour(const AcrossRowCut& cut, double plane2, double c1, double t, int side)
{
    const double plane = cut.plane1 * c1 + plane2 + cut.plane3;
    uint8_t colour = cut.colour[side];
    if (cut.bandTest && cut.levelRays)
        colour |= uint8_t(std::fabs(plane) > cut.band);
    else if (cut.bandTest && std::fabs(cut.heightFactor * t + plane) > cut.band)
        colour |= 1;
    return colour;
}

// Reads ray i1's material around t: the interval whose exit is the first above t. False where its
// ends cannot be edited in place.
inline bool ReadRay(const RowRays& r, int i1, double t, int member)
{
    const int d = r.rowBase + i1;
    const int n = r.block->counts[d];
    double* material;
    uint8_t* attributes;
    int32_t* values;
    if (!FindRayEntries(r.block, d, n, &material, &attributes, &values)) return false;
    const int k = FindFirstMaterialExitAbove(material, n, t);
    // Most rays read have an end moved: their bytes are asked for now.
    __builtin_prefetch(attributes + k, 1);
    __builtin_prefetch(values + k, 1);
    r.state[i1] = n <= DEXEL_MAX_ENDS ? kRayRead : kRayReadTooLong;
    r.interval[i1] = k;
    r.count[i1] = n;
    r.below[i1] = k >= 2 ? material[k - 1] : -HUGE_VAL;
    r.entry[i1] = k < n ? material[k] : HUGE_VAL;
    r.exit[i1] = k < n ? material[k + 1] : HUGE_VAL;
    r.above[i1] = k + 2 < n ? material[k + 2] : HUGE_VAL;
    r.exitMember[i1] = -1;
    r.entryMember[i1] = -1;
    r.reader[i1] = member;
    return true;
}

// The ray's known empty stretch (the family's gap summary, where it has one) as the row's sweep of
// the member's position keeps it where the ray is clear of its chords: the gap next to the interval
// read that holds the member's tip (else the stretch is left as it is).
inline void KeepGapAroundTip(const AcrossRun& run, const RowRays& r, int i1, int64_t member)
{
    const AcrossPosition& p = RunValues(run, run.members[size_t(member)]);
    if (!p.gaps) return;
    const double tipT = p.cut.tipT;
    float* gap = p.gaps + 2 * (int64_t(r.rowBase) + i1);
    if (r.below[i1] <= tipT && tipT < r.exit[i1]) {
        gap[0] = r.below[i1] == -HUGE_VAL ? -HUGE_VALF : TopBound(r.below[i1]);
        gap[1] = r.entry[i1] == HUGE_VAL ? HUGE_VALF : FloatAtOrBelow(r.entry[i1]);
    } else if (r.exit[i1] <= tipT && tipT < r.above[i1]) {
        gap[0] = TopBound(r.exit[i1]);
        gap[1] = r.above[i1] == HUGE_VAL ? HUGE_VALF : FloatAtOrBelow(r.above[i1]);
    }
}

// Stores the ends the run moved on ray i1 (each with the colour and tag of the member that moved it
// last, and the top summary entry) and marks the display blocks of the pieces they removed: a moved
// end's pieces lie end to end, so their blocks are those of their hull. The ray is read again at its
// next chord.
void StoreMovedEnds(const AcrossRun& run, const RowRays& r, int i1)
{
    r.state[i1] = kRayNotRead;
    const int64_t exitMember = r.exitMember[i1], entryMember = r.entryMember[i1];
    KeepGapAroundTip(run, r, i1, std::max<int64_t>(r.reader[i1], std::max(exitMember, entryMember)));
    if (exitMember < 0 && entryMember < 0) return;
    DexelDirectionBlock* block = r.block;
    const int d = r.rowBase + i1, n = r.count[i1], k = r.interval[i1];
    double* material;
    uint8_t* attributes;
    int32_t* values;
    FindRayEntries(block, d, n, &material, &attributes, &values);
    const double c1 = block->crossCoordinates1[i1];
    const double c2 = block->crossCoordinates2[r.i2];
    double pieces[2];
    if (exitMember >= 0) {
        const AcrossPosition& p = RunValues(run, run.members[size_t(exitMember)]);
        const double exit = r.exit[i1];
        pieces[1] = material[k + 1];  // where the exit lay when the ray was read
        material[k + 1] = exit;
        attributes[k + 1] = CarriedEndColour(p.cut, p.planeFactor2 * c2, c1, exit, 0);
        values[k + 1] = p.cut.tag[0];
        if (r.tops && k + 1 == n - 1) r.tops[i1] = TopBound(exit);
        pieces[0] = exit;
        MarkRayBlocksAt(block, r.scratch, i1, r.i2, pieces, 2);
    }
    if (entryMember >= 0) {
        const AcrossPosition& p = RunValues(run, run.members[size_t(entryMember)]);
        const double entry = r.entry[i1];
        pieces[0] = material[k];  // where the entry lay when the ray was read
        material[k] = entry;
        attributes[k] = CarriedEndColour(p.cut, p.planeFactor2 * c2, c1, entry, 1);
        values[k] = p.cut.tag[1];
        pieces[1] = entry;
        MarkRayBlocksAt(block, r.scratch, i1, r.i2, pieces, 2);
    }
}

// Ray i1 cut at member k the row's own way, on the ray as it stands (its moved ends stored first).
void CutRayTheRowsWay(const ToolShape& tool, AcrossRun* run, const RowRays& r, size_t k, int i1)
{
    if (r.state[i1] != kRayNotRead) StoreMovedEnds(*run, r, i1);
    AcrossRun::Row& reach = run->reach[k];
    const int member = run->members[k];
    if (reach.ownCut == kOwnCutNotSetUp) {
        // The row's values as the row's own sweep finds them: where they reach no ray, that sweep
        // leaves the row.
        const DexelSweepState* st = &run->positions[size_t(member)]->states[r.family];
        reach.ownCut = SetUpAcrossRowOfPosition(RunValues(*run, member), r.block, st, r.i2, r.scratch, &run->ownTerms,
                                                &run->endCounts[k], &run->ownRow)
                           ? kOwnCutSetUp
                           : kOwnCutNone;
        if (reach.ownCut == kOwnCutSetUp) run->ownCut.block = nullptr;
    }
    if (reach.ownCut == kOwnCutNone) return;
    InstallRunPosition(run, r.block, member);
    run->ownTerms.clear();
    CutAcrossRayOfRow(tool, run->ownRow, &run->ownCut, i1);
    AppendOwnTerms(run);
}

// What one member's cut of the row's rays works with, held in registers through its loop: the member,
// its chord's centre, the weights, and the row's list of terms (terms[0 .. size - 1] in use; room up
// to the reach's end) with the member's removed ends not yet counted.
struct MemberCut {
    const ToolShape* tool;
    AcrossRun* run;
    size_t k;
    int member;
    int high1;
    double centre, rowArea, sideArea;
    int lastCell1;
    double* terms;
    size_t size;
    int ends;
};

// Member m's cut of ray i1 (radicand: its chord's squared half length): the ray's end moved in the
// row's states where the chord covers the interval's exit or entry alone, nothing where it lies in a
// gap next to the interval or meets no solid, else the row's own cut, on the ray as it stands.
__attribute__((always_inline)) inline void CutMemberRay(MemberCut& m, const RowRays& r, int i1, double radicand)
{
    if (radicand > 0.0) {
        const double root = std::sqrt(radicand);
        const double t0 = m.centre - root, t1 = m.centre + root;
        uint8_t rayState = r.state[i1];
        if (rayState == kRayNotRead && ReadRay(r, i1, t0, m.member)) rayState = r.state[i1];
        if (rayState != kRayNotRead) {
            const double entry = r.entry[i1], exit = r.exit[i1];
            if (entry < t0) {
                if (t0 < exit) {
                    // The chord covers the interval's exit and not the next entry: the exit moves
                    // down to t0, and the piece above it is removed.
                    if (exit <= t1 && t1 < r.above[i1] && t1 - t0 >= kMinChord && rayState == kRayRead) {
                        m.terms[m.size++] = 0.0 + (exit - t0) * RayArea(m, i1);
                        m.ends += 2;
                        r.exit[i1] = t0;
                        r.exitMember[i1] = m.member;
                        return;
                    }
                } else if (t1 <= r.above[i1]) {
                    return;  // in the gap above the interval
                }
            } else if (r.below[i1] <= t0) {
                if (t1 <= entry) return;  // in the gap below the interval
                // The chord covers the entry and not the exit: the entry moves up to t1.
                if (t1 < exit && t1 - t0 >= kMinChord && rayState == kRayRead) {
                    m.terms[m.size++] = 0.0 + (t1 - entry) * RayArea(m, i1);
                    m.ends += 2;
                    r.entry[i1] = t1;
                    r.entryMember[i1] = m.member;
                    return;
                }
            }
        }
    } else if (radicand == radicand) {
        return;  // no solid of the position meets the ray
    }
    AcrossRun* run = m.run;
    run->termCount = m.size;
    run->endCounts[m.k] += m.ends;
    m.ends = 0;
    CutRayTheRowsWay(*m.tool, run, r, m.k, i1);
    m.size = run->termCount;
    m.terms = MakeTermRoom(run, m.size + size_t(m.high1 - i1) + kTermSlack);
}

// Member m's cut of the row's rays low1 .. high1, one at a time.
template <class Chord>
void CutMemberRaysOf(MemberCut& m, const RowRays r, const ChordLanes& c, const double* x, int low1, int high1)
{
    for (int i1 = low1; i1 <= high1; i1++) CutMemberRay(m, r, i1, ChordOf(Chord(), c, x[i1]));
}

#if defined(__x86_64__) && defined(__GNUC__)
// CutMemberRaysOf four rays at a time: each chord and the tests on the row's states with the same
// operations per lane. Four rays whose chords all meet no solid, lie in gaps or move an interval's
// exit or entry alone (as most do) are cut together, their terms listed in ray order; any other four
// one at a time.
template <class Chord>
__attribute__((target("avx2"))) void CutMemberRaysFour(MemberCut& m, const RowRays r, const ChordLanes& c,
                                                       const double* x, int low1, int high1)
{
    const __m256d zero = _mm256_setzero_pd();
    const ChordFour solids = LoadChordFour(c);
    const __m256d centre = _mm256_set1_pd(m.centre), leastChord = _mm256_set1_pd(kMinChord);
    const __m256d rowArea = _mm256_set1_pd(m.rowArea);
    const __m256i read = _mm256_set1_epi64x(kRayRead), member = _mm256_set1_epi64x(m.member);
    // The row's states and the member's terms in locals (m is brought up to date around a ray cut one
    // at a time).
    const uint8_t* const state = r.state;
    double* const entries = r.entry;
    double* const exits = r.exit;
    const double* const below = r.below;
    const double* const above = r.above;
    int64_t* const exitMembers = r.exitMember;
    int64_t* const entryMembers = r.entryMember;
    double* terms = m.terms;
    size_t size = m.size;
    int ends = m.ends;
    int i1 = low1;
    for (; i1 + 3 <= high1; i1 += 4) {
        const __m256d chord = ChordsOf(Chord(), solids, _mm256_loadu_pd(x + i1));
        const __m256d met = _mm256_cmp_pd(chord, zero, _CMP_GT_OQ);
        const __m256d unmet = _mm256_cmp_pd(chord, zero, _CMP_LE_OQ);
        const __m256d root = _mm256_sqrt_pd(_mm256_and_pd(chord, met));
        const __m256d t0 = _mm256_sub_pd(centre, root), t1 = _mm256_add_pd(centre, root);
        int32_t stateBytes;
        std::memcpy(&stateBytes, state + i1, sizeof stateBytes);
        const __m256i states = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(stateBytes));
        const __m256d notRead = _mm256_castsi256_pd(_mm256_cmpeq_epi64(states, _mm256_setzero_si256()));
        const __m256d movable = _mm256_castsi256_pd(_mm256_cmpeq_epi64(states, read));
        const __m256d entry = _mm256_loadu_pd(entries + i1), exit = _mm256_loadu_pd(exits + i1);
        const __m256d belowEntry = _mm256_loadu_pd(below + i1), aboveExit = _mm256_loadu_pd(above + i1);
        const __m256d long_ = _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(t1, t0), leastChord, _CMP_GE_OQ), movable);
        const __m256d afterEntry = _mm256_cmp_pd(entry, t0, _CMP_LT_OQ);
        const __m256d beforeExit = _mm256_cmp_pd(t0, exit, _CMP_LT_OQ);
        const __m256d exitMoves =
            _mm256_and_pd(_mm256_and_pd(_mm256_and_pd(afterEntry, beforeExit), _mm256_cmp_pd(exit, t1, _CMP_LE_OQ)),
                          _mm256_and_pd(_mm256_cmp_pd(t1, aboveExit, _CMP_LT_OQ), long_));
        const __m256d gapAbove =
            _mm256_and_pd(_mm256_andnot_pd(beforeExit, afterEntry), _mm256_cmp_pd(t1, aboveExit, _CMP_LE_OQ));
        const __m256d fromBelow = _mm256_andnot_pd(afterEntry, _mm256_cmp_pd(belowEntry, t0, _CMP_LE_OQ));
        const __m256d underEntry = _mm256_cmp_pd(t1, entry, _CMP_LE_OQ);
        const __m256d gapBelow = _mm256_and_pd(fromBelow, underEntry);
        const __m256d entryMoves = _mm256_and_pd(_mm256_andnot_pd(underEntry, fromBelow),
                                                 _mm256_and_pd(_mm256_cmp_pd(t1, exit, _CMP_LT_OQ), long_));
        const __m256d moves = _mm256_or_pd(exitMoves, entryMoves);
        const __m256d cut = _mm256_andnot_pd(notRead, _mm256_or_pd(moves, _mm256_or_pd(gapAbove, gapBelow)));
        if (_mm256_movemask_pd(_mm256_or_pd(unmet, _mm256_and_pd(met, cut))) != 15) {
            m.terms = terms;
            m.size = size;
            m.ends = ends;
            for (int l = 0; l < 4; l++) CutMemberRay(m, r, i1 + l, ChordOf(Chord(), c, x[i1 + l]));
            terms = m.terms;
            size = m.size;
            ends = m.ends;
            continue;
        }
        // A lane that meets no solid moves nothing (its chord is shorter than the least).
        const int moved = _mm256_movemask_pd(moves);
        if (moved == 0) continue;
        // The weights: a ray on the grid's sides weighs half.
        const __m256d area = LaneAreas(m, i1, rowArea);
        const __m256d exitVolume = _mm256_mul_pd(_mm256_sub_pd(exit, t0), area);
        const __m256d entryVolume = _mm256_mul_pd(_mm256_sub_pd(t1, entry), area);
        const __m256d volumes = _mm256_add_pd(zero, _mm256_blendv_pd(entryVolume, exitVolume, exitMoves));
        AppendMovedTerms(volumes, moved, terms, &size, &ends);
        _mm256_storeu_pd(exits + i1, _mm256_blendv_pd(exit, t0, exitMoves));
        _mm256_storeu_pd(entries + i1, _mm256_blendv_pd(entry, t1, entryMoves));
        MarkMovingMember(exitMembers + i1, member, exitMoves);
        MarkMovingMember(entryMembers + i1, member, entryMoves);
    }
    m.terms = terms;
    m.size = size;
    m.ends = ends;
    for (; i1 <= high1; i1++) CutMemberRay(m, r, i1, ChordOf(Chord(), c, x[i1]));
}
#endif

typedef void (*MemberRaysFunction)(MemberCut&, const RowRays, const ChordLanes&, const double*, int, int);

// The cut of one kind of row, four rays at a time where the processor allows it (fourLanes).
template <class Chord>
MemberRaysFunction ChooseMemberRaysOf(bool fourLanes)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (fourLanes) return CutMemberRaysFour<Chord>;
#else
    (void)fourLanes;
#endif
    return CutMemberRaysOf<Chord>;
}

template <bool kBall, int kColumn>
MemberRaysFunction ChooseMemberRaysOfShank(int shank, bool fourLanes)
{
    return shank == kNoCylinder  ? ChooseMemberRaysOf<AnyChord<kBall, kColumn, kNoCylinder>>(fourLanes)
           : shank == kAcrossRow ? ChooseMemberRaysOf<AnyChord<kBall, kColumn, kAcrossRow>>(fourLanes)
                                 : ChooseMemberRaysOf<AnyChord<kBall, kColumn, kAlongRow>>(fourLanes);
}

template <bool kBall>
MemberRaysFunction ChooseMemberRaysOfColumn(int column, int shank, bool fourLanes)
{
    return column == kNoCylinder  ? ChooseMemberRaysOfShank<kBall, kNoCylinder>(shank, fourLanes)
           : column == kAcrossRow ? ChooseMemberRaysOfShank<kBall, kAcrossRow>(shank, fourLanes)
                                  : ChooseMemberRaysOfShank<kBall, kAlongRow>(shank, fourLanes);
}

// The first and last of rays low1 .. high1 within the heights of a cylinder along the row
// (CylinderRadicand's test, which holds on one run of rays: the height grows or falls with the ray);
// *first > *last where none is.
void FindRaysWithinHeights(const ChordLanes::Cylinder& s, const double* x, int low1, int high1, int* first, int* last)
{
    auto above = [&](int i) { return !((x[i] - s.B0) * s.sign < 0.0); };        // not below the base
    auto within = [&](int i) { return !((x[i] - s.B0) * s.sign > s.length); };  // not beyond the length
    // Both hold on a run: with the height growing, `above` from some ray on and `within` up to
    // some ray; falling, the other way round.
    const bool growing = s.sign > 0.0;
    auto boundary = [&](auto holds, bool holdsAfter) {
        // The first ray from which holds() is holdsAfter for every later ray (a binary search).
        int lo = low1, hi = high1 + 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (holds(mid) == holdsAfter)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    if (growing) {
        *first = boundary(above, true);
        *last = boundary(within, false) - 1;
    } else {
        *first = boundary(within, true);
        *last = boundary(above, false) - 1;
    }
}

// Member k's cut of the row's rays (its reach): the terms go to run->terms, the removed ends to
// run->endCounts[k]. A row that only a ball's sphere meets takes the sphere's chord alone, as the
// row's own loops do.
void CutMemberRays(const ToolShape& tool, AcrossRun* run, const RowRays& r, size_t k)
{
    const AcrossRun::Row& row = run->reach[k];
    const int member = run->members[k];
    const AcrossPosition& p = RunValues(*run, member);
    const double* C = run->positions[size_t(member)]->states[r.family].cornerCentrePoint;
    const bool ball = p.ball;
    // The cylinders as the row sees them (SetUpAcrossRow's, as SweepRowAtRun found them).
    const AcrossRowCylinder rowColumn = RowCylinder(p.columnRows, row.columnKind, row.columnRadicand);
    const AcrossRowCylinder rowShank = RowCylinder(p.shankRows, row.shankKind, row.shankRadicand);
    const int column = row.sphereOnly ? kNoCylinder : CylinderMode(rowColumn);
    const int shank = row.sphereOnly ? kNoCylinder : CylinderMode(rowShank);
    const ChordLanes lanes{C[0], row.e2 * row.e2, p.R * p.R, CylinderLanes(rowColumn), CylinderLanes(rowShank)};
    MemberCut m;
    m.tool = &tool;
    m.run = run;
    m.k = k;
    m.member = int(k);
    m.high1 = row.high1;
    m.centre = ball ? C[2] : p.column.B[2];
    m.rowArea = r.rowArea;
    m.sideArea = 0.5 * r.rowArea;
    m.lastCell1 = r.lastCell1;
    // Room for one term a ray: only the rays cut the row's way add more (and make room for them).
    m.size = run->termCount;
    m.terms = MakeTermRoom(run, m.size + size_t(row.high1 - row.low1 + 1) + kTermSlack);
    m.ends = 0;
    const double* x = r.block->crossCoordinates1;
    if (shank == kNoCylinder && column == kAcrossRow) {
        ChooseMemberRaysOf<ColumnChord>(run->fourLanes)(m, r, lanes, x, row.low1, row.high1);
    } else if (shank == kNoCylinder && column == kAlongRow) {
        // The rays within the column's heights share the row's radicand (a ball's sphere there gives
        // no chord where that radicand gives none, as above); the others take the sphere's chord (a
        // ball's) or none.
        int first, last;
        FindRaysWithinHeights(lanes.column, x, row.low1, row.high1, &first, &last);
        const MemberRaysFunction sphere = ChooseMemberRaysOf<AnyChord<true, kNoCylinder, kNoCylinder>>(run->fourLanes);
        if (ball) sphere(m, r, lanes, x, row.low1, std::min(first, row.high1 + 1) - 1);
        if (first <= last && lanes.column.radicand > 0.0)
            ChooseMemberRaysOf<RowChord>(run->fourLanes)(m, r, lanes, x, first, last);
        if (ball) sphere(m, r, lanes, x, std::max(last, row.low1 - 1) + 1, row.high1);
    } else {
        const MemberRaysFunction cut = ball ? ChooseMemberRaysOfColumn<true>(column, shank, run->fourLanes)
                                            : ChooseMemberRaysOfColumn<false>(column, shank, run->fourLanes);
        cut(m, r, lanes, x, row.low1, row.high1);
    }
    run->termCount = m.size;
    run->endCounts[k] += m.ends;
}

}  // namespace

bool CutsRowsAtRuns(const ToolShape& tool, const DexelSweepState& state)
{
    return (tool.rayCut == TOOL_CUT_BALL || tool.rayCut == TOOL_CUT_FLAT) && tool.type != TOOL_VERTICAL &&
           tool.cornerRadius >= 0.0 && CutLengthCheck() <= 0 && g_HeldCutContext.chipWidthCheck <= 0 &&
           !state.contactProbe;
}

bool FindAcrossRunValues(const ToolShape& tool, const DexelDirectionBlock& block, SweepPosition* positions, int first,
                         int last, int family, AcrossPosition* values)
{
    if (IsDexelCompactCapacity(block.capacity)) return false;
    DexelDirectionBlock positionBlock = block;
    for (int j = first; j < last; j++) {
        SweepPosition& position = positions[j];
        SetCutPositionValues(position.toolAxisPlane, position.cutPoints);
        t_CutColour = position.colour;
        t_CutLineTag = position.lineTag;
        t_PositionIndex = j;
        positionBlock.sweep = &position.states[family];
        SetUpAcrossPosition(tool, &positionBlock, &values[j]);
        if (!values[j].across) return false;
    }
    return true;
}

void BeginAcrossRun(const AcrossPosition* values, int family, AcrossRun* run)
{
    run->values = values;
    run->family = family;
    run->installed = -1;
    run->fourLanes = SummaryFourLanes();
}

void SweepRowAtRun(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch, AcrossRun* run,
                   const AcrossRunSink& sink)
{
    const size_t m = run->members.size();
    HoldMemberLists(run, m);
    // Each member's values of the row, and the reach of them all.
    int low = INT_MAX, high = INT_MIN;
    const double c2 = block->crossCoordinates2[i2];
    for (size_t k = 0; k < m; k++) {
        const int r = run->members[k];
        const AcrossPosition& p = RunValues(*run, r);
        const DexelSweepState* st = &run->positions[size_t(r)]->states[run->family];
        AcrossRun::Row& row = run->reach[k];
        run->endCounts[k] = 0;
        row.ownCut = kOwnCutNotSetUp;
        row.e2 = st->cornerCentrePoint[1] - c2;
        const AcrossRowCylinder column = SetUpAcrossRow(p.column, p.columnRows, p.h, p.nh, c2);
        const AcrossRowCylinder shank = SetUpAcrossRow(p.shank, p.shankRows, p.h, p.nh, c2);
        row.columnKind = int8_t(column.kind);
        row.shankKind = int8_t(shank.kind);
        row.columnRadicand = column.radicand;
        row.shankRadicand = shank.radicand;
        row.low1 = st->rangeLow1;
        row.high1 = st->rangeHigh1;
        if (!ReachOfRow(block, p, st->cornerCentrePoint, row.e2, column, shank, &row.low1, &row.high1)) {
            row.low1 = 1;
            row.high1 = 0;
            continue;
        }
        row.sphereOnly = p.ball && !CylinderMeetsRays(column, block->crossCoordinates1, row.low1, row.high1) &&
                         !CylinderMeetsRays(shank, block->crossCoordinates1, row.low1, row.high1);
        low = std::min(low, row.low1);
        high = std::max(high, row.high1);
    }
    if (low > high) return;
    RowRays r;
    PrepareRowRays(block, i2, scratch, low, high, RunValues(*run, run->members[0]).cut.tops, run, &r);
    for (size_t k = 0; k < m; k++) {
        if (run->reach[k].low1 > run->reach[k].high1) continue;
        run->termCount = 0;
        CutMemberRays(tool, run, r, k);
        sink.take(sink.context, run->members[k], run->terms.data(), run->termCount, run->endCounts[k]);
    }
    for (int i1 = low; i1 <= high; i1++)
        if (r.state[i1] != kRayNotRead) StoreMovedEnds(*run, r, i1);
}

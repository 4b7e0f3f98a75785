// The summary bit tests of a row's rays, one ray at a time (the rays past the last pair or four),
// two at a time (SSE2) and four at a time (AVX2), every lane with the one ray's operations in order.
#include "simulation/kernel/summary_bit_tests.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "simulation/kernel/cut_ray_intersections.h"
#include "simulation/kernel/row_narrowing.h"

namespace {

// The summary tests four rays at a time where the processor allows it (unless a test asked for
// the pairs), else two.
bool s_SummaryPairsOnly = false;

inline bool SummaryLeavesOpen(const SummaryTest& s, int i)
{
    const double top = s.tops[i];
    const double dx = s.baseX - s.coordinates[i];
    const double e1 = s.centreX - s.coordinates[i];
    const double q = e1 * e1 + s.e2Squared;
    const double u = s.centreZ - top - s.margin;
    const bool below = s.sphere && q < s.radiusSquared && u > 0.0 && u * u > s.radiusSquared - q;
    return !(s.tipT >= top) && !(dx * dx + s.dySquared > s.outsideReach) && !below;
}

// The padded chord of ray i (without a sphere) and its discriminant; false where the ray lies
// outside the reach.
inline bool ObliqueChordOfRay(const ObliqueRowTest& s, int i, ObliqueChord* chord, double* disc)
{
    const double a = s.coordinates[i] - s.baseX;
    const double w = a * s.n0 + s.b2 * s.n1;
    const double k = s.n1 * a - s.rowTerm;
    const double d = s.reachTerm - k * k;
    if (!(d > 0.0)) return false;
    const double onLimit = (-s.planeMargin - w) * s.inverseRayComponent;
    const double centre = s.n2 * w * s.inverseA;
    const double halfSquared = d * s.inverseA * s.inverseA;
    const double split = s.n2 > 0.0 ? std::max(centre, onLimit) : std::min(centre, onLimit);
    *chord = ObliqueChord{s.n2 > 0.0, onLimit, centre, halfSquared, split, 0.0, 0.0, s.margin};
    *disc = d;
    return true;
}

// Keeps the chord of the chunk's ray k in values.
inline void KeepObliqueChord(ObliqueChordValues* values, int k, const ObliqueChord& chord, double disc)
{
    values->disc[k] = disc;
    values->onLimit[k] = chord.onLimit;
    values->centre[k] = chord.centre;
    values->halfSquared[k] = chord.halfSquared;
    values->split[k] = chord.split;
}

// A Z-ray outside the reach, or whose summary top lies at or below its split point and below its
// chord (or the tip plane), is passed over.
inline bool ObliqueSummaryLeavesOpen(const ObliqueRowTest& s, int i, ObliqueChordValues* values, int k)
{
    ObliqueChord chord;
    double disc;
    if (!ObliqueChordOfRay(s, i, &chord, &disc)) return false;
    KeepObliqueChord(values, k, chord, disc);
    const double top = s.summary[i];
    if (!(top <= s.tipT + chord.split)) return true;
    return !ExitClearBelowObliqueChord(chord, top - s.tipT);
}

// An X- or Y-ray outside the reach, or whose stretch holds its split point and its chord
// (MaterialClearOfObliqueChord on the stretch's ends), is passed over.
inline bool ObliqueGapLeavesOpen(const ObliqueRowTest& s, int i, ObliqueChordValues* values, int k)
{
    ObliqueChord chord;
    double disc;
    if (!ObliqueChordOfRay(s, i, &chord, &disc)) return false;
    KeepObliqueChord(values, k, chord, disc);
    const double splitPoint = s.tipT + chord.split;
    const double g0 = s.summary[2 * i], g1 = s.summary[2 * i + 1];
    return !(g0 <= splitPoint && splitPoint < g1 && MaterialClearOfObliqueChord(chord, g0 - s.tipT, g1 - s.tipT));
}

#if defined(__SSE2__)
// ObliqueChordOfRay for two rays at once: the row's values in pairs, and per pair of rays the
// chords' values and the mask of the rays outside the reach.
struct ObliqueLanes {
    __m128d baseX, n0, n1, n2, rowW, rowTerm, reachTerm, planeMargin, inverseRayComponent, inverseA, tipT, margin, zero,
        up;
};

struct ObliqueChordPair {
    __m128d disc, outside, onLimit, centre, halfSquared, split;
};

inline ObliqueLanes SetUpObliqueLanes(const ObliqueRowTest& s)
{
    return ObliqueLanes{_mm_set1_pd(s.baseX),
                        _mm_set1_pd(s.n0),
                        _mm_set1_pd(s.n1),
                        _mm_set1_pd(s.n2),
                        _mm_set1_pd(s.b2 * s.n1),
                        _mm_set1_pd(s.rowTerm),
                        _mm_set1_pd(s.reachTerm),
                        _mm_set1_pd(-s.planeMargin),
                        _mm_set1_pd(s.inverseRayComponent),
                        _mm_set1_pd(s.inverseA),
                        _mm_set1_pd(s.tipT),
                        _mm_set1_pd(s.margin),
                        _mm_setzero_pd(),
                        _mm_castsi128_pd(_mm_set1_epi64x(s.n2 > 0.0 ? -1 : 0))};
}

inline ObliqueChordPair ObliqueChordsOfPair(const ObliqueLanes& l, const double* coordinates)
{
    ObliqueChordPair c;
    const __m128d a = _mm_sub_pd(_mm_loadu_pd(coordinates), l.baseX);
    const __m128d w = _mm_add_pd(_mm_mul_pd(a, l.n0), l.rowW);
    const __m128d k = _mm_sub_pd(_mm_mul_pd(l.n1, a), l.rowTerm);
    c.disc = _mm_sub_pd(l.reachTerm, _mm_mul_pd(k, k));
    c.outside = _mm_cmpngt_pd(c.disc, l.zero);
    c.onLimit = _mm_mul_pd(_mm_sub_pd(l.planeMargin, w), l.inverseRayComponent);
    c.centre = _mm_mul_pd(_mm_mul_pd(l.n2, w), l.inverseA);
    c.halfSquared = _mm_mul_pd(_mm_mul_pd(c.disc, l.inverseA), l.inverseA);
    // std::max(centre, onLimit) takes onLimit only where it is greater, std::min only where less.
    c.split = _mm_or_pd(_mm_and_pd(l.up, _mm_max_pd(c.onLimit, c.centre)),
                        _mm_andnot_pd(l.up, _mm_min_pd(c.onLimit, c.centre)));
    return c;
}

// KeepObliqueChord for the chunk's rays k and k + 1.
inline void KeepObliqueChordPair(ObliqueChordValues* values, int k, const ObliqueChordPair& c)
{
    _mm_storeu_pd(values->disc + k, c.disc);
    _mm_storeu_pd(values->onLimit + k, c.onLimit);
    _mm_storeu_pd(values->centre + k, c.centre);
    _mm_storeu_pd(values->halfSquared + k, c.halfSquared);
    _mm_storeu_pd(values->split + k, c.split);
}

// ExitClearBelowObliqueChord for two rays at once.
inline __m128d ExitsClearBelowObliqueChords(const ObliqueLanes& l, const ObliqueChordPair& c, __m128d exit)
{
    const __m128d below = _mm_sub_pd(_mm_sub_pd(c.centre, exit), l.margin);
    return _mm_or_pd(_mm_and_pd(l.up, _mm_cmple_pd(exit, _mm_sub_pd(c.onLimit, l.margin))),
                     _mm_and_pd(_mm_cmpgt_pd(below, l.zero), _mm_cmpge_pd(_mm_mul_pd(below, below), c.halfSquared)));
}
#endif

inline bool AcrossGapLeavesOpen(const AcrossRowTest& s, int i)
{
    const double a = s.coordinates[i] - s.baseX;
    const double w = a * s.n0 + s.b2 * s.n1;
    const double B = -s.n2 * w;
    const double C = a * a + s.rowC - w * w;
    const double disc = B * B - s.A * C;
    if (!(disc > 0.0) || w < -s.planeMargin) return false;
    const double g0 = s.gaps[2 * i], g1 = s.gaps[2 * i + 1];
    if (g0 <= s.tipT && s.tipT < g1) {
        const double knownClear = std::min(g1 - s.tipT, s.tipT - g0) - s.offset;
        if (knownClear > 0.0 && knownClear * knownClear > disc) return false;
    }
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// ObliqueLanes and ObliqueChordsOfPair for four rays at a time.
struct ObliqueLanesFour {
    __m256d baseX, n0, n1, n2, rowW, rowTerm, reachTerm, planeMargin, inverseRayComponent, inverseA, tipT, margin, zero,
        up;
};

struct ObliqueChordFour {
    __m256d disc, outside, onLimit, centre, halfSquared, split;
};

__attribute__((target("avx2"))) inline ObliqueLanesFour SetUpObliqueLanesFour(const ObliqueRowTest& s)
{
    return ObliqueLanesFour{_mm256_set1_pd(s.baseX),
                            _mm256_set1_pd(s.n0),
                            _mm256_set1_pd(s.n1),
                            _mm256_set1_pd(s.n2),
                            _mm256_set1_pd(s.b2 * s.n1),
                            _mm256_set1_pd(s.rowTerm),
                            _mm256_set1_pd(s.reachTerm),
                            _mm256_set1_pd(-s.planeMargin),
                            _mm256_set1_pd(s.inverseRayComponent),
                            _mm256_set1_pd(s.inverseA),
                            _mm256_set1_pd(s.tipT),
                            _mm256_set1_pd(s.margin),
                            _mm256_setzero_pd(),
                            _mm256_castsi256_pd(_mm256_set1_epi64x(s.n2 > 0.0 ? -1 : 0))};
}

__attribute__((target("avx2"))) inline ObliqueChordFour ObliqueChordsOfFour(const ObliqueLanesFour& l,
                                                                            const double* coordinates)
{
    ObliqueChordFour c;
    const __m256d a = _mm256_sub_pd(_mm256_loadu_pd(coordinates), l.baseX);
    const __m256d w = _mm256_add_pd(_mm256_mul_pd(a, l.n0), l.rowW);
    const __m256d k = _mm256_sub_pd(_mm256_mul_pd(l.n1, a), l.rowTerm);
    c.disc = _mm256_sub_pd(l.reachTerm, _mm256_mul_pd(k, k));
    c.outside = _mm256_cmp_pd(c.disc, l.zero, _CMP_NGT_UQ);
    c.onLimit = _mm256_mul_pd(_mm256_sub_pd(l.planeMargin, w), l.inverseRayComponent);
    c.centre = _mm256_mul_pd(_mm256_mul_pd(l.n2, w), l.inverseA);
    c.halfSquared = _mm256_mul_pd(_mm256_mul_pd(c.disc, l.inverseA), l.inverseA);
    c.split = _mm256_blendv_pd(_mm256_min_pd(c.onLimit, c.centre), _mm256_max_pd(c.onLimit, c.centre), l.up);
    return c;
}

// KeepObliqueChord for the chunk's rays k .. k + 3.
__attribute__((target("avx2"))) inline void KeepObliqueChordFour(ObliqueChordValues* values, int k,
                                                                 const ObliqueChordFour& c)
{
    _mm256_storeu_pd(values->disc + k, c.disc);
    _mm256_storeu_pd(values->onLimit + k, c.onLimit);
    _mm256_storeu_pd(values->centre + k, c.centre);
    _mm256_storeu_pd(values->halfSquared + k, c.halfSquared);
    _mm256_storeu_pd(values->split + k, c.split);
}

// ExitsClearBelowObliqueChords for four rays at a time.
__attribute__((target("avx2"))) inline __m256d ExitsClearBelowObliqueChordsFour(const ObliqueLanesFour& l,
                                                                                const ObliqueChordFour& c, __m256d exit)
{
    const __m256d below = _mm256_sub_pd(_mm256_sub_pd(c.centre, exit), l.margin);
    return _mm256_or_pd(_mm256_and_pd(l.up, _mm256_cmp_pd(exit, _mm256_sub_pd(c.onLimit, l.margin), _CMP_LE_OQ)),
                        _mm256_and_pd(_mm256_cmp_pd(below, l.zero, _CMP_GT_OQ),
                                      _mm256_cmp_pd(_mm256_mul_pd(below, below), c.halfSquared, _CMP_GE_OQ)));
}

// The lows and the highs of four rays' known empty stretches (low, high per ray from gaps).
__attribute__((target("avx2"))) inline void LoadStretchesFour(const float* gaps, __m256d* g0, __m256d* g1)
{
    const __m256 stretch = _mm256_loadu_ps(gaps);
    const __m256 sorted = _mm256_permutevar8x32_ps(stretch, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    *g0 = _mm256_cvtps_pd(_mm256_castps256_ps128(sorted));
    *g1 = _mm256_cvtps_pd(_mm256_extractf128_ps(sorted, 1));
}
#endif

}  // namespace

uint64_t SummaryOpenBits(const SummaryTest& s, int first, int last)
{
    uint64_t bits = 0;
    int i = first;
#if defined(__SSE2__)
    const __m128d tipT = _mm_set1_pd(s.tipT), baseX = _mm_set1_pd(s.baseX), dySquared = _mm_set1_pd(s.dySquared);
    const __m128d outsideReach = _mm_set1_pd(s.outsideReach), centreX = _mm_set1_pd(s.centreX);
    const __m128d e2Squared = _mm_set1_pd(s.e2Squared), centreZ = _mm_set1_pd(s.centreZ);
    const __m128d radiusSquared = _mm_set1_pd(s.radiusSquared), margin = _mm_set1_pd(s.margin);
    const __m128d sphere = _mm_castsi128_pd(_mm_set1_epi64x(s.sphere ? -1 : 0));
    const __m128d zero = _mm_setzero_pd();
    for (; i + 1 <= last; i += 2) {
        const __m128d top =
            _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s.tops + i))));
        const __m128d x = _mm_loadu_pd(s.coordinates + i);
        const __m128d dx = _mm_sub_pd(baseX, x);
        const __m128d e1 = _mm_sub_pd(centreX, x);
        const __m128d q = _mm_add_pd(_mm_mul_pd(e1, e1), e2Squared);
        const __m128d u = _mm_sub_pd(_mm_sub_pd(centreZ, top), margin);
        __m128d below = _mm_and_pd(_mm_cmplt_pd(q, radiusSquared), _mm_cmpgt_pd(u, zero));
        below = _mm_and_pd(below, _mm_cmpgt_pd(_mm_mul_pd(u, u), _mm_sub_pd(radiusSquared, q)));
        below = _mm_and_pd(below, sphere);
        __m128d closed =
            _mm_or_pd(_mm_cmpge_pd(tipT, top), _mm_cmpgt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), dySquared), outsideReach));
        closed = _mm_or_pd(closed, below);
        bits |= uint64_t(~_mm_movemask_pd(closed) & 3) << (i - first);
    }
#endif
    for (; i <= last; i++) bits |= uint64_t(SummaryLeavesOpen(s, i)) << (i - first);
    return bits;
}

uint64_t ObliqueSummaryOpenBits(const ObliqueRowTest& s, int first, int last, ObliqueChordValues* values)
{
    uint64_t bits = 0;
    int i = first;
#if defined(__SSE2__)
    const ObliqueLanes l = SetUpObliqueLanes(s);
    for (; i + 1 <= last; i += 2) {
        const __m128d top =
            _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s.summary + i))));
        const ObliqueChordPair c = ObliqueChordsOfPair(l, s.coordinates + i);
        KeepObliqueChordPair(values, i - first, c);
        const __m128d inSplit = _mm_cmple_pd(top, _mm_add_pd(l.tipT, c.split));
        const __m128d clearBelow = ExitsClearBelowObliqueChords(l, c, _mm_sub_pd(top, l.tipT));
        const __m128d closed = _mm_or_pd(c.outside, _mm_and_pd(inSplit, clearBelow));
        bits |= uint64_t(~_mm_movemask_pd(closed) & 3) << (i - first);
    }
#endif
    for (; i <= last; i++) bits |= uint64_t(ObliqueSummaryLeavesOpen(s, i, values, i - first)) << (i - first);
    return bits;
}

uint64_t ObliqueGapOpenBits(const ObliqueRowTest& s, int first, int last, ObliqueChordValues* values)
{
    uint64_t bits = 0;
    int i = first;
#if defined(__SSE2__)
    const ObliqueLanes l = SetUpObliqueLanes(s);
    for (; i + 1 <= last; i += 2) {
        // low, high of ray i and of ray i + 1, as the two lows and the two highs.
        const __m128 stretch = _mm_loadu_ps(s.summary + 2 * i);
        const __m128 sorted = _mm_shuffle_ps(stretch, stretch, _MM_SHUFFLE(3, 1, 2, 0));
        const __m128d g0 = _mm_cvtps_pd(sorted), g1 = _mm_cvtps_pd(_mm_movehl_ps(sorted, sorted));
        const ObliqueChordPair c = ObliqueChordsOfPair(l, s.coordinates + i);
        KeepObliqueChordPair(values, i - first, c);
        const __m128d splitPoint = _mm_add_pd(l.tipT, c.split);
        const __m128d inGap = _mm_and_pd(_mm_cmple_pd(g0, splitPoint), _mm_cmplt_pd(splitPoint, g1));
        const __m128d exit = _mm_sub_pd(g0, l.tipT), entry = _mm_sub_pd(g1, l.tipT);
        const __m128d clearBelow = ExitsClearBelowObliqueChords(l, c, exit);
        const __m128d above = _mm_sub_pd(_mm_sub_pd(entry, c.centre), l.margin);
        const __m128d clearAbove = _mm_and_pd(
            _mm_cmpgt_pd(entry, c.split),
            _mm_or_pd(_mm_andnot_pd(l.up, _mm_cmpge_pd(entry, _mm_add_pd(c.onLimit, l.margin))),
                      _mm_and_pd(_mm_cmpgt_pd(above, l.zero), _mm_cmpge_pd(_mm_mul_pd(above, above), c.halfSquared))));
        const __m128d closed = _mm_or_pd(c.outside, _mm_and_pd(inGap, _mm_and_pd(clearBelow, clearAbove)));
        bits |= uint64_t(~_mm_movemask_pd(closed) & 3) << (i - first);
    }
#endif
    for (; i <= last; i++) bits |= uint64_t(ObliqueGapLeavesOpen(s, i, values, i - first)) << (i - first);
    return bits;
}

uint64_t AcrossGapOpenBits(const AcrossRowTest& s, int first, int last)
{
    uint64_t bits = 0;
    int i = first;
#if defined(__SSE2__)
    const __m128d baseX = _mm_set1_pd(s.baseX), n0 = _mm_set1_pd(s.n0), rowW = _mm_set1_pd(s.b2 * s.n1);
    const __m128d minusN2 = _mm_set1_pd(-s.n2), rowC = _mm_set1_pd(s.rowC), A = _mm_set1_pd(s.A);
    const __m128d planeLimit = _mm_set1_pd(-s.planeMargin), tipT = _mm_set1_pd(s.tipT);
    const __m128d offset = _mm_set1_pd(s.offset), zero = _mm_setzero_pd();
    for (; i + 1 <= last; i += 2) {
        const __m128d a = _mm_sub_pd(_mm_loadu_pd(s.coordinates + i), baseX);
        const __m128d w = _mm_add_pd(_mm_mul_pd(a, n0), rowW);
        const __m128d B = _mm_mul_pd(minusN2, w);
        const __m128d C = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(a, a), rowC), _mm_mul_pd(w, w));
        const __m128d disc = _mm_sub_pd(_mm_mul_pd(B, B), _mm_mul_pd(A, C));
        // low, high of ray i and of ray i + 1, as the two lows and the two highs.
        const __m128 stretch = _mm_loadu_ps(s.gaps + 2 * i);
        const __m128 sorted = _mm_shuffle_ps(stretch, stretch, _MM_SHUFFLE(3, 1, 2, 0));
        const __m128d g0 = _mm_cvtps_pd(sorted), g1 = _mm_cvtps_pd(_mm_movehl_ps(sorted, sorted));
        const __m128d inGap = _mm_and_pd(_mm_cmple_pd(g0, tipT), _mm_cmplt_pd(tipT, g1));
        // std::min(p, q) is q where q < p, else p: _mm_min_pd(q, p).
        const __m128d knownClear = _mm_sub_pd(_mm_min_pd(_mm_sub_pd(tipT, g0), _mm_sub_pd(g1, tipT)), offset);
        const __m128d clear = _mm_and_pd(
            inGap, _mm_and_pd(_mm_cmpgt_pd(knownClear, zero), _mm_cmpgt_pd(_mm_mul_pd(knownClear, knownClear), disc)));
        const __m128d closed = _mm_or_pd(_mm_or_pd(_mm_cmpngt_pd(disc, zero), _mm_cmplt_pd(w, planeLimit)), clear);
        bits |= uint64_t(~_mm_movemask_pd(closed) & 3) << (i - first);
    }
#endif
    for (; i <= last; i++) bits |= uint64_t(AcrossGapLeavesOpen(s, i)) << (i - first);
    return bits;
}

#if defined(__x86_64__) && defined(__GNUC__)
// SummaryOpenBits four rays at a time where the processor has the four-lane instructions: the same
// operations on each ray, and comparisons of the same kind (ordered, false for NaN), so the bits
// are the same as from the pairs.
__attribute__((target("avx2"))) uint64_t SummaryOpenBitsFour(const SummaryTest& s, int first, int last)
{
    uint64_t bits = 0;
    int i = first;
    const __m256d tipT = _mm256_set1_pd(s.tipT), baseX = _mm256_set1_pd(s.baseX);
    const __m256d dySquared = _mm256_set1_pd(s.dySquared), outsideReach = _mm256_set1_pd(s.outsideReach);
    const __m256d centreX = _mm256_set1_pd(s.centreX), e2Squared = _mm256_set1_pd(s.e2Squared);
    const __m256d centreZ = _mm256_set1_pd(s.centreZ), radiusSquared = _mm256_set1_pd(s.radiusSquared);
    const __m256d margin = _mm256_set1_pd(s.margin);
    const __m256d sphere = _mm256_castsi256_pd(_mm256_set1_epi64x(s.sphere ? -1 : 0));
    const __m256d zero = _mm256_setzero_pd();
    for (; i + 3 <= last; i += 4) {
        const __m256d top = _mm256_cvtps_pd(_mm_loadu_ps(s.tops + i));
        const __m256d x = _mm256_loadu_pd(s.coordinates + i);
        const __m256d dx = _mm256_sub_pd(baseX, x);
        const __m256d e1 = _mm256_sub_pd(centreX, x);
        const __m256d q = _mm256_add_pd(_mm256_mul_pd(e1, e1), e2Squared);
        const __m256d u = _mm256_sub_pd(_mm256_sub_pd(centreZ, top), margin);
        __m256d below = _mm256_and_pd(_mm256_cmp_pd(q, radiusSquared, _CMP_LT_OS), _mm256_cmp_pd(u, zero, _CMP_GT_OS));
        below = _mm256_and_pd(below, _mm256_cmp_pd(_mm256_mul_pd(u, u), _mm256_sub_pd(radiusSquared, q), _CMP_GT_OS));
        below = _mm256_and_pd(below, sphere);
        __m256d closed =
            _mm256_or_pd(_mm256_cmp_pd(tipT, top, _CMP_GE_OS),
                         _mm256_cmp_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), dySquared), outsideReach, _CMP_GT_OS));
        closed = _mm256_or_pd(closed, below);
        bits |= uint64_t(~_mm256_movemask_pd(closed) & 15) << (i - first);
    }
    for (; i <= last; i++) bits |= uint64_t(SummaryLeavesOpen(s, i)) << (i - first);
    return bits;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)

// ObliqueSummaryOpenBits, ObliqueGapOpenBits and AcrossGapOpenBits four rays at a time where the
// processor has the four-lane instructions: the same operations on each ray, and comparisons of
// the same kind (ordered, false for NaN; not greater: true for NaN), so the bits are the same as
// from the pairs.
__attribute__((target("avx2"))) uint64_t ObliqueSummaryOpenBitsFour(const ObliqueRowTest& s, int first, int last,
                                                                    ObliqueChordValues* values)
{
    uint64_t bits = 0;
    int i = first;
    const ObliqueLanesFour l = SetUpObliqueLanesFour(s);
    for (; i + 3 <= last; i += 4) {
        const __m256d top = _mm256_cvtps_pd(_mm_loadu_ps(s.summary + i));
        const ObliqueChordFour c = ObliqueChordsOfFour(l, s.coordinates + i);
        KeepObliqueChordFour(values, i - first, c);
        const __m256d inSplit = _mm256_cmp_pd(top, _mm256_add_pd(l.tipT, c.split), _CMP_LE_OQ);
        const __m256d clearBelow = ExitsClearBelowObliqueChordsFour(l, c, _mm256_sub_pd(top, l.tipT));
        const __m256d closed = _mm256_or_pd(c.outside, _mm256_and_pd(inSplit, clearBelow));
        bits |= uint64_t(~_mm256_movemask_pd(closed) & 15) << (i - first);
    }
    for (; i <= last; i++) bits |= uint64_t(ObliqueSummaryLeavesOpen(s, i, values, i - first)) << (i - first);
    return bits;
}

__attribute__((target("avx2"))) uint64_t ObliqueGapOpenBitsFour(const ObliqueRowTest& s, int first, int last,
                                                                ObliqueChordValues* values)
{
    uint64_t bits = 0;
    int i = first;
    const ObliqueLanesFour l = SetUpObliqueLanesFour(s);
    for (; i + 3 <= last; i += 4) {
        __m256d g0, g1;
        LoadStretchesFour(s.summary + 2 * i, &g0, &g1);
        const ObliqueChordFour c = ObliqueChordsOfFour(l, s.coordinates + i);
        KeepObliqueChordFour(values, i - first, c);
        const __m256d splitPoint = _mm256_add_pd(l.tipT, c.split);
        const __m256d inGap =
            _mm256_and_pd(_mm256_cmp_pd(g0, splitPoint, _CMP_LE_OQ), _mm256_cmp_pd(splitPoint, g1, _CMP_LT_OQ));
        const __m256d exit = _mm256_sub_pd(g0, l.tipT), entry = _mm256_sub_pd(g1, l.tipT);
        const __m256d clearBelow = ExitsClearBelowObliqueChordsFour(l, c, exit);
        const __m256d above = _mm256_sub_pd(_mm256_sub_pd(entry, c.centre), l.margin);
        const __m256d clearAbove = _mm256_and_pd(
            _mm256_cmp_pd(entry, c.split, _CMP_GT_OQ),
            _mm256_or_pd(_mm256_andnot_pd(l.up, _mm256_cmp_pd(entry, _mm256_add_pd(c.onLimit, l.margin), _CMP_GE_OQ)),
                         _mm256_and_pd(_mm256_cmp_pd(above, l.zero, _CMP_GT_OQ),
                                       _mm256_cmp_pd(_mm256_mul_pd(above, above), c.halfSquared, _CMP_GE_OQ))));
        const __m256d closed = _mm256_or_pd(c.outside, _mm256_and_pd(inGap, _mm256_and_pd(clearBelow, clearAbove)));
        bits |= uint64_t(~_mm256_movemask_pd(closed) & 15) << (i - first);
    }
    for (; i <= last; i++) bits |= uint64_t(ObliqueGapLeavesOpen(s, i, values, i - first)) << (i - first);
    return bits;
}

__attribute__((target("avx2"))) uint64_t AcrossGapOpenBitsFour(const AcrossRowTest& s, int first, int last)
{
    uint64_t bits = 0;
    int i = first;
    const __m256d baseX = _mm256_set1_pd(s.baseX), n0 = _mm256_set1_pd(s.n0), rowW = _mm256_set1_pd(s.b2 * s.n1);
    const __m256d minusN2 = _mm256_set1_pd(-s.n2), rowC = _mm256_set1_pd(s.rowC), A = _mm256_set1_pd(s.A);
    const __m256d planeLimit = _mm256_set1_pd(-s.planeMargin), tipT = _mm256_set1_pd(s.tipT);
    const __m256d offset = _mm256_set1_pd(s.offset), zero = _mm256_setzero_pd();
    for (; i + 3 <= last; i += 4) {
        const __m256d a = _mm256_sub_pd(_mm256_loadu_pd(s.coordinates + i), baseX);
        const __m256d w = _mm256_add_pd(_mm256_mul_pd(a, n0), rowW);
        const __m256d B = _mm256_mul_pd(minusN2, w);
        const __m256d C = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(a, a), rowC), _mm256_mul_pd(w, w));
        const __m256d disc = _mm256_sub_pd(_mm256_mul_pd(B, B), _mm256_mul_pd(A, C));
        __m256d g0, g1;
        LoadStretchesFour(s.gaps + 2 * i, &g0, &g1);
        const __m256d inGap = _mm256_and_pd(_mm256_cmp_pd(g0, tipT, _CMP_LE_OQ), _mm256_cmp_pd(tipT, g1, _CMP_LT_OQ));
        // std::min(p, q) is q where q < p, else p: _mm256_min_pd(q, p).
        const __m256d knownClear =
            _mm256_sub_pd(_mm256_min_pd(_mm256_sub_pd(tipT, g0), _mm256_sub_pd(g1, tipT)), offset);
        const __m256d clear =
            _mm256_and_pd(inGap, _mm256_and_pd(_mm256_cmp_pd(knownClear, zero, _CMP_GT_OQ),
                                               _mm256_cmp_pd(_mm256_mul_pd(knownClear, knownClear), disc, _CMP_GT_OQ)));
        const __m256d closed = _mm256_or_pd(
            _mm256_or_pd(_mm256_cmp_pd(disc, zero, _CMP_NGT_UQ), _mm256_cmp_pd(w, planeLimit, _CMP_LT_OQ)), clear);
        bits |= uint64_t(~_mm256_movemask_pd(closed) & 15) << (i - first);
    }
    for (; i <= last; i++) bits |= uint64_t(AcrossGapLeavesOpen(s, i)) << (i - first);
    return bits;
}
#endif

bool SummaryFourLanes() { return ProcessorHasAvx2() && !s_SummaryPairsOnly; }

void SetCutSummaryPairsOnlyForTest(bool pairsOnly) { s_SummaryPairsOnly = pairsOnly; }

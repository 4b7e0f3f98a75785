// The narrowing of a prepared position's ranges to the rows its body may change, on the tests the
// sweeps pass rays over with: a ray along the axis on its top (the summary's bound, then its own top,
// with the sweeps' arithmetic), a ray across it on the padded chord of the sphere or of the reach (the
// known empty stretch, then its own ends). Four rays at a time where the processor allows it, the
// rays the summaries leave open tested one at a time.
#include "simulation/kernel/open_rays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "simulation/kernel/cut_position.h"
#include "simulation/kernel/ray_material.h"
#include "simulation/kernel/ray_summaries.h"
#include "simulation/kernel/summary_bit_tests.h"

namespace {

// Every solid of a bounded body lies on or above its tip plane, less this margin (the sweeps'
// margin, far above the rounding of the solids' own tests); they pad the sphere and the reach by
// kPadding.
const double kPlaneMargin = 1e-4;
const double kPadding = 1e-4;
// Rays a row's tests take together before the rays they leave open are looked at: a row over new
// material mostly has an open ray among its first ones.
const int kChunkRays = 16;

// Ray d's ends for reading (count n > 0).
inline const double* RayEnds(const DexelDirectionBlock* b, int d, double pair[2])
{
    return GetDexelEndsForReading(d, b->capacity, b->counts, b->ends, pair);
}

// The lanes of the four rays from `at` that lie at or after ray `first` (the last group of a row starts
// before the rays left, overlapping the group before it, so that no load reaches past the row's end).
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) inline __m256d LanesWithin(int i, int first)
{
    const __m256i lanes = _mm256_add_epi64(_mm256_set1_epi64x(i), _mm256_setr_epi64x(0, 1, 2, 3));
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(lanes, _mm256_set1_epi64x(int64_t(first) - 1)));
}
#endif

// A family whose rays run along the tool's axis, the tool pointing up them: a ray keeps its material
// beyond the reach, below the tip and, under a ball, below the sphere's lower crossing (the sweeps'
// tests, AxialRayLeft and the rows under a ball, with their arithmetic; the summary's bound lies at or
// above the top, so what it clears the top clears too).
struct AxialRays {
    const DexelDirectionBlock* b;
    const OpenRayTests* t;
    const float* tops;  // the family's top summary (null: none)
    double tip0, tip1, tipT, C0, C1, C2, RR, sphereMargin;

    // Ray d (at c1 of a row at dy from the tip and e22 from the sphere's centre, squared) with every
    // test, the summary's and the ray's own.
    bool RayIsOpen(int d, double c1, double dy, double e22) const
    {
        const double dx = tip0 - c1;
        if (dx * dx + dy * dy > t->outsideReach) return false;
        double q = 0.0;
        if (t->ball) {
            const double e1 = C0 - c1;
            q = e1 * e1 + e22;
            // Beside the sphere the column misses the ray too (the same sum of squares).
            if (!(q < RR) && !t->hasShank) return false;
        }
        const bool inSphere = t->ball && q < RR;
        if (tops) {
            const double bound = tops[d];
            if (tipT >= bound) return false;
            if (inSphere) {
                // The sphere's lower crossing above the bound on squares, as the sweeps test it first.
                const double u = C2 - bound - sphereMargin;
                if (u > 0.0 && u * u > RR - q) return false;
            }
        }
        const int n = b->counts[d];
        if (n == 0) return false;
        double pair[2];
        const double top = RayEnds(b, d, pair)[n - 1];
        if (tipT >= top) return false;
        return !(inSphere && C2 - std::sqrt(RR - q) >= top);
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // The rays first .. last (at most 64) of the row that the tests on their summary leave open, as
    // bits from first, four at a time.
    __attribute__((target("avx2"))) uint64_t OpenBits(int start, double dy, double e22, int first, int last) const
    {
        const double* x = b->crossCoordinates1;
        const __m256d zero = _mm256_setzero_pd(), tip = _mm256_set1_pd(tip0), rowTerm = _mm256_set1_pd(dy * dy);
        const __m256d reach = _mm256_set1_pd(t->outsideReach), centre0 = _mm256_set1_pd(C0);
        const __m256d rowSphere = _mm256_set1_pd(e22), RR4 = _mm256_set1_pd(RR), tipHeight = _mm256_set1_pd(tipT);
        const __m256d centreHeight = _mm256_set1_pd(C2 - sphereMargin);
        const bool ball = t->ball, beside = t->ball && !t->hasShank;
        const float* bounds = tops ? tops + start : nullptr;
        uint64_t bits = 0;
        for (int i = first; i <= last; i += 4) {
            const int at = std::min(i, last - 3);  // the last group overlaps the one before it
            const __m256d c1 = _mm256_loadu_pd(x + at);
            const __m256d dx = _mm256_sub_pd(tip, c1);
            __m256d clear = _mm256_cmp_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), rowTerm), reach, _CMP_GT_OQ);
            __m256d q = zero, inSphere = zero;
            if (ball) {
                const __m256d e1 = _mm256_sub_pd(centre0, c1);
                q = _mm256_add_pd(_mm256_mul_pd(e1, e1), rowSphere);
                inSphere = _mm256_cmp_pd(q, RR4, _CMP_LT_OQ);
                if (beside) clear = _mm256_or_pd(clear, _mm256_cmp_pd(q, RR4, _CMP_NLT_UQ));
            }
            if (bounds) {
                const __m256d bound = _mm256_cvtps_pd(_mm_loadu_ps(bounds + at));
                clear = _mm256_or_pd(clear, _mm256_cmp_pd(tipHeight, bound, _CMP_GE_OQ));
                if (ball) {
                    const __m256d u = _mm256_sub_pd(centreHeight, bound);
                    const __m256d above =
                        _mm256_and_pd(_mm256_cmp_pd(u, zero, _CMP_GT_OQ),
                                      _mm256_cmp_pd(_mm256_mul_pd(u, u), _mm256_sub_pd(RR4, q), _CMP_GT_OQ));
                    clear = _mm256_or_pd(clear, _mm256_and_pd(inSphere, above));
                }
            }
            const uint64_t open = uint64_t(_mm256_movemask_pd(_mm256_andnot_pd(clear, LanesWithin(at, i))));
            bits |= at >= first ? open << (at - first) : open >> (first - at);
        }
        return bits;
    }
#endif

    bool RowHasOpenRay(int i2, int low1, int high1) const
    {
        const double c2 = b->crossCoordinates2[i2];
        const double dy = tip1 - c2;
        if (dy * dy > t->outsideReach) return false;  // every ray of the row lies beyond the reach
        const double e2 = C1 - c2, e22 = e2 * e2;
        const int start = i2 * b->crossNodeCount1;
        const double* x = b->crossCoordinates1;
#if defined(__x86_64__) && defined(__GNUC__)
        if (t->fourLanes && high1 - low1 >= 3) {
            auto chunkHasOpenRay = [&](int first, int last) {
                for (uint64_t open = OpenBits(start, dy, e22, first, last); open != 0; open &= open - 1) {
                    const int i1 = first + __builtin_ctzll(open);
                    if (RayIsOpen(start + i1, x[i1], dy, e22)) return true;
                }
                return false;
            };
            for (int first = low1; first <= high1; first += kChunkRays)
                if (chunkHasOpenRay(first, std::min(first + kChunkRays - 1, high1))) return true;
            return false;
        }
#endif
        for (int i1 = low1; i1 <= high1; i1++)
            if (RayIsOpen(start + i1, x[i1], dy, e22)) return true;
        return false;
    }
};

// The exact stretches without material a preparing thread found on the rays of one row of the X- or
// Y-rays around the chords it tested, kept for the next positions it prepares (the material does not
// change while the positions of a pass are prepared, and a thread prepares consecutive positions).
constexpr int kWindowRays = 64;   // rays of a row kept, from the first of the row's range
constexpr int kWindowRows = 128;  // rows kept per family
struct RowWindow {
    uint64_t round = 0;  // the preparation the stretches belong to (0: none)
    int32_t row = -1, base = 0;
    // Per ray from base: a stretch [low, high] without material (low > high: none known).
    double low[kWindowRays], high[kWindowRays];
    // The rays memoFirst .. memoLast all hold stretches containing [memoLow, memoHigh] (none: first >
    // last): a position whose chords on them lie in it leaves them without a test.
    int32_t memoFirst = 1, memoLast = 0;
    double memoLow = 0.0, memoHigh = 0.0;
};
// Per worker of the preparing round, the windows of the X- and Y-rays: kKeptFamilies x kWindowRows,
// made on the calling thread before the round (none where there was no memory: then nothing is kept).
constexpr int kKeptFamilies = 2;
std::vector<RowWindow> s_RowWindows;
int s_WindowWorkers = 0;
// Whether the next preparation keeps the stretches (NoteNarrowedPositions).
bool s_KeepStretches = false;

// A family whose rays run across the tool's axis: a ray below the tip plane keeps its material, and
// so does one whose material lies clear of its padded chord, the sphere's below a ball's upper parts
// (SphereBelowUpperPartsLeavesRay), else the reach's (the chord through the reach cylinder around
// the axis line).
struct AcrossRays {
    const DexelDirectionBlock* b;
    const OpenRayTests* t;
    const float* gaps;  // the family's known empty stretches (null: none)
    double n0, n1;      // the axis's components along the cross axes
    double tip0, tip1, tipT, C0, C1, C2;
    double upperPartHeight;  // the height of a ball's upper parts' base above the tip
    RowWindow* windows;      // the worker's windows of the family (null: none)

    // The thread's window of row i2 for rays low1 .. high1 (made anew where it kept another row or
    // range, or stretches of another preparation); null where the range is too wide for one.
    RowWindow* WindowOf(int i2, int low1, int high1) const
    {
        if (!windows || high1 - low1 + 1 > kWindowRays) return nullptr;
        RowWindow* w = &windows[size_t(i2) % kWindowRows];
        if (w->round != t->round || w->row != i2 || low1 < w->base || high1 >= w->base + kWindowRays) {
            w->round = t->round;
            w->row = i2;
            w->base = low1;
            std::fill(w->low, w->low + kWindowRays, HUGE_VAL);
            std::fill(w->high, w->high + kWindowRays, -HUGE_VAL);
            w->memoFirst = 1;
            w->memoLast = 0;
        }
        return w;
    }

    // Whether ray d's material meets the chord of half square halfSquared around centre; the
    // stretch around a chord it clears kept in the window entry (low, high).
    bool MaterialInChord(int d, double centre, double halfSquared, double* low, double* high) const
    {
        const int count = b->counts[d];
        const double half = std::sqrt(halfSquared);
        const double a = centre - half, z = centre + half;
        if (count == 0) {
            if (low) *low = -HUGE_VAL, *high = HUGE_VAL;
            return false;
        }
        double pair[2];
        const double* material = RayEnds(b, d, pair);
        const int j = FindFirstMaterialExitAbove(material, count, a);
        if (j < count && material[j] < z) return true;
        if (low) {
            *low = j >= 2 ? material[j - 1] : -HUGE_VAL;
            *high = j < count ? material[j] : HUGE_VAL;
        }
        return false;
    }

    // Ray i1 (index d, at c1 of a row at b2 from the tip and e22 from the sphere's centre, squared)
    // with every test: the window's stretch, the known empty stretch and the ray's own ends.
    bool RayIsOpen(int d, double c1, double b2, double e22, RowWindow* w, int k) const
    {
        const double a = c1 - tip0;
        const double wHeight = a * n0 + b2 * n1;
        if (wHeight < -kPlaneMargin) return false;
        double centre, halfSquared;
        if (t->ball && wHeight < upperPartHeight - kPlaneMargin) {
            const double e1 = C0 - c1;
            const double q = e1 * e1 + e22;
            const double SS = t->paddedSphere * t->paddedSphere;
            if (!(q < SS)) return false;
            halfSquared = SS - q;
            centre = C2;
        } else {
            const double kk = n1 * a - n0 * b2;
            halfSquared = t->paddedReach * t->paddedReach - kk * kk;
            if (!(halfSquared > 0.0)) return false;
            centre = tipT;
        }
        auto holds = [&](double low, double high) {
            const double known = std::min(centre - low, high - centre);
            return known > 0.0 && known * known >= halfSquared;
        };
        if (w && holds(w->low[k], w->high[k])) return false;
        if (gaps && holds(double(gaps[2 * d]), double(gaps[2 * d + 1]))) {
            if (w) w->low[k] = double(gaps[2 * d]), w->high[k] = double(gaps[2 * d + 1]);
            return false;
        }
        return MaterialInChord(d, centre, halfSquared, w ? &w->low[k] : nullptr, w ? &w->high[k] : nullptr);
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // The rays first .. last (at most 64) of the row that the tests on their padded chords, the
    // window's stretches and the known empty stretches leave open, as bits from first, four at a time;
    // the stretches that clear a ray's chord kept in the window.
    __attribute__((target("avx2"))) uint64_t OpenBits(int start, double b2, double e22, int first, int last,
                                                      RowWindow* win) const
    {
        const double* x = b->crossCoordinates1;
        const __m256d zero = _mm256_setzero_pd(), tip = _mm256_set1_pd(tip0);
        const __m256d axis0 = _mm256_set1_pd(n0), axis1 = _mm256_set1_pd(n1);
        const __m256d rowHeight = _mm256_set1_pd(b2 * n1), rowOffset = _mm256_set1_pd(n0 * b2);
        const __m256d below = _mm256_set1_pd(-kPlaneMargin);
        const __m256d reachSquared = _mm256_set1_pd(t->paddedReach * t->paddedReach);
        const __m256d sphereSquared = _mm256_set1_pd(t->paddedSphere * t->paddedSphere);
        const __m256d upper = _mm256_set1_pd(upperPartHeight - kPlaneMargin);
        const __m256d centre0 = _mm256_set1_pd(C0), rowSphere = _mm256_set1_pd(e22);
        const __m256d reachCentre = _mm256_set1_pd(tipT), sphereCentre = _mm256_set1_pd(C2);
        const __m256i pairs = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        const bool ball = t->ball;
        const float* rowGaps = gaps ? gaps + 2 * int64_t(start) : nullptr;
        uint64_t bits = 0;
        for (int i = first; i <= last; i += 4) {
            const int at = std::min(i, last - 3);  // the last group overlaps the one before it
            const __m256d c1 = _mm256_loadu_pd(x + at);
            const __m256d a = _mm256_sub_pd(c1, tip);
            const __m256d w = _mm256_add_pd(_mm256_mul_pd(a, axis0), rowHeight);
            const __m256d k = _mm256_sub_pd(_mm256_mul_pd(axis1, a), rowOffset);
            __m256d halfSquared = _mm256_sub_pd(reachSquared, _mm256_mul_pd(k, k));
            __m256d centre = reachCentre;
            if (ball) {
                const __m256d sphere = _mm256_cmp_pd(w, upper, _CMP_LT_OQ);
                const __m256d e1 = _mm256_sub_pd(centre0, c1);
                const __m256d q = _mm256_add_pd(_mm256_mul_pd(e1, e1), rowSphere);
                halfSquared = _mm256_blendv_pd(halfSquared, _mm256_sub_pd(sphereSquared, q), sphere);
                centre = _mm256_blendv_pd(centre, sphereCentre, sphere);
            }
            __m256d clear =
                _mm256_or_pd(_mm256_cmp_pd(w, below, _CMP_LT_OQ), _mm256_cmp_pd(halfSquared, zero, _CMP_NGT_UQ));
            if (win) {
                double* lows = win->low + (at - win->base);
                double* highs = win->high + (at - win->base);
                __m256d low = _mm256_loadu_pd(lows), high = _mm256_loadu_pd(highs);
                const __m256d known = _mm256_min_pd(_mm256_sub_pd(centre, low), _mm256_sub_pd(high, centre));
                const __m256d windowHolds =
                    _mm256_and_pd(_mm256_cmp_pd(known, zero, _CMP_GT_OQ),
                                  _mm256_cmp_pd(_mm256_mul_pd(known, known), halfSquared, _CMP_GE_OQ));
                clear = _mm256_or_pd(clear, windowHolds);
                if (rowGaps) {
                    const __m256 stretch = _mm256_permutevar8x32_ps(_mm256_loadu_ps(rowGaps + 2 * at), pairs);
                    const __m256d g0 = _mm256_cvtps_pd(_mm256_castps256_ps128(stretch));
                    const __m256d g1 = _mm256_cvtps_pd(_mm256_extractf128_ps(stretch, 1));
                    const __m256d gapKnown = _mm256_min_pd(_mm256_sub_pd(centre, g0), _mm256_sub_pd(g1, centre));
                    const __m256d gapHolds = _mm256_andnot_pd(
                        windowHolds,
                        _mm256_and_pd(_mm256_cmp_pd(gapKnown, zero, _CMP_GT_OQ),
                                      _mm256_cmp_pd(_mm256_mul_pd(gapKnown, gapKnown), halfSquared, _CMP_GE_OQ)));
                    clear = _mm256_or_pd(clear, gapHolds);
                    // The summary's stretch where it holds the chord and the window's does not.
                    _mm256_storeu_pd(lows, _mm256_blendv_pd(low, g0, gapHolds));
                    _mm256_storeu_pd(highs, _mm256_blendv_pd(high, g1, gapHolds));
                }
            } else if (rowGaps) {
                const __m256 stretch = _mm256_permutevar8x32_ps(_mm256_loadu_ps(rowGaps + 2 * at), pairs);
                const __m256d g0 = _mm256_cvtps_pd(_mm256_castps256_ps128(stretch));
                const __m256d g1 = _mm256_cvtps_pd(_mm256_extractf128_ps(stretch, 1));
                const __m256d known = _mm256_min_pd(_mm256_sub_pd(centre, g0), _mm256_sub_pd(g1, centre));
                clear = _mm256_or_pd(
                    clear, _mm256_and_pd(_mm256_cmp_pd(known, zero, _CMP_GT_OQ),
                                         _mm256_cmp_pd(_mm256_mul_pd(known, known), halfSquared, _CMP_GE_OQ)));
            }
            const uint64_t open = uint64_t(_mm256_movemask_pd(_mm256_andnot_pd(clear, LanesWithin(at, i))));
            bits |= at >= first ? open << (at - first) : open >> (first - at);
        }
        return bits;
    }
#endif

    // Whether one of rays low1 .. high1 of the row is open.
    bool RangeHasOpenRay(int start, double b2, double e22, int low1, int high1, RowWindow* w) const
    {
        const double* x = b->crossCoordinates1;
#if defined(__x86_64__) && defined(__GNUC__)
        if (t->fourLanes && high1 - low1 >= 3) {
            auto chunkHasOpenRay = [&](int first, int last) {
                for (uint64_t open = OpenBits(start, b2, e22, first, last, w); open != 0; open &= open - 1) {
                    const int i1 = first + __builtin_ctzll(open);
                    if (RayIsOpen(start + i1, x[i1], b2, e22, w, w ? i1 - w->base : 0)) return true;
                }
                return false;
            };
            for (int first = low1; first <= high1; first += kChunkRays)
                if (chunkHasOpenRay(first, std::min(first + kChunkRays - 1, high1))) return true;
            return false;
        }
#endif
        for (int i1 = low1; i1 <= high1; i1++)
            if (RayIsOpen(start + i1, x[i1], b2, e22, w, w ? i1 - w->base : 0)) return true;
        return false;
    }

    // The rays of low1 .. high1 whose chords are the reach's (above a ball's upper parts) and within
    // it, where they are one run: *first .. *last (none: first above last, and high1 + 1), with the
    // longest half of their chords in *half, and whether the rays before the run may meet the body
    // (*others; the rays after it never do). False where the axis lies along neither cross axis. The
    // same tests as the rays' own, to the bit.
    bool ReachRun(double b2, int low1, int high1, int* first, int* last, double* half, bool* others) const
    {
        const double* x = b->crossCoordinates1;
        const double PP = t->paddedReach * t->paddedReach;
        const double bar = (t->ball ? upperPartHeight : 0.0) - kPlaneMargin;
        const double inversePitch = 1.0 / b->pitch;
        // A node index near coordinate v, within low1 .. high1 + 1 (the walks below make it exact).
        auto near = [&](double v) {
            const double i = std::floor((v - x[0]) * inversePitch);
            return i < double(low1) ? low1 : i > double(high1 + 1) ? high1 + 1 : int(i);
        };
        if (n0 == 0.0 && n1 == 1.0) {
            // The height is the row's: every ray of the row in the reach's regime or none; those in the
            // reach form one run around the tip.
            const double w = (x[low1] - tip0) * n0 + b2 * n1;
            *others = false;
            if (!(w >= bar)) return false;
            auto inReach = [&](int i) {
                const double a = x[i] - tip0;
                const double k = n1 * a - n0 * b2;
                return PP - k * k > 0.0;
            };
            int f = near(tip0 - t->paddedReach), l = near(tip0 + t->paddedReach);
            while (f > low1 && inReach(f - 1)) f--;
            while (f <= high1 && f <= l + 1 && !inReach(f)) f++;
            l = std::max(std::min(l, high1), f - 1);
            while (l < high1 && inReach(l + 1)) l++;
            while (l >= f && !inReach(l)) l--;
            if (f > l) f = high1 + 1, l = high1;
            *first = f;
            *last = l;
            *half = t->paddedReach;
            return true;
        }
        if (n0 == 1.0 && n1 == 0.0) {
            // The reach is the row's; the regime the ray's height: the rays from the first at or above
            // the bar, the rays before them tested on their own.
            const double k = n1 * (x[low1] - tip0) - n0 * b2;
            const double halfSquared = PP - k * k;
            *others = true;
            *last = high1;
            if (!(halfSquared > 0.0)) {
                *first = high1 + 1;
                *half = 0.0;
                return true;
            }
            auto above = [&](int i) { return (x[i] - tip0) * n0 + b2 * n1 >= bar; };
            int f = near(tip0 + bar);
            while (f > low1 && above(f - 1)) f--;
            while (f <= high1 && !above(f)) f++;
            *first = f;
            *half = std::sqrt(halfSquared);
            return true;
        }
        return false;
    }

    bool RowHasOpenRay(int i2, int low1, int high1) const
    {
        const double c2 = b->crossCoordinates2[i2];
        const double b2 = c2 - tip1;
        const double e2 = C1 - c2, e22 = e2 * e2;
        const int start = i2 * b->crossNodeCount1;
        RowWindow* w = WindowOf(i2, low1, high1);
        int first = 1, last = 0;
        double half = 0.0;
        bool others = true;
        // The run's chords lie within [tip - half, tip + half]: where the memo's stretch holds it and
        // its rays, they stay untested.
        if (w && w->memoFirst <= w->memoLast && ReachRun(b2, low1, high1, &first, &last, &half, &others) &&
            (first > last ||
             (w->memoFirst <= first && last <= w->memoLast && w->memoLow <= tipT - half && tipT + half <= w->memoHigh)))
            return others && first > low1 && RangeHasOpenRay(start, b2, e22, low1, first - 1, w);
        if (RangeHasOpenRay(start, b2, e22, low1, high1, w)) return true;
        // Every ray of the row's run was cleared on a stretch in the window: their common part is the memo.
        if (w && ReachRun(b2, low1, high1, &first, &last, &half, &others) && first <= last) {
            double low = -HUGE_VAL, high = HUGE_VAL;
            for (int i = first; i <= last; i++) {
                low = std::max(low, w->low[i - w->base]);
                high = std::min(high, w->high[i - w->base]);
            }
            w->memoFirst = first;
            w->memoLast = last;
            w->memoLow = low;
            w->memoHigh = high;
        }
        return false;
    }
};

// Narrows the state's rows to those from the first to the last with a ray `rays` finds open (each
// side scanned up to its first open ray); none open leaves the ranges empty. The rays of a row are
// left as they are: a pass over cut material keeps few rows, and narrowing each row's rays too
// would cost a first pass over new material more than it saves.
template <class Rays>
void NarrowToOpenRows(const Rays& rays, DexelSweepState* st)
{
    const int low1 = st->rangeLow1, high1 = st->rangeHigh1, low2 = st->rangeLow2, high2 = st->rangeHigh2;
    int first2 = low2;
    while (first2 <= high2 && !rays.RowHasOpenRay(first2, low1, high1)) first2++;
    if (first2 > high2) {
        st->rangeLow1 = st->rangeLow2 = 1;
        st->rangeHigh1 = st->rangeHigh2 = 0;
        return;
    }
    int last2 = high2;
    while (last2 > first2 && !rays.RowHasOpenRay(last2, low1, high1)) last2--;
    st->rangeLow2 = first2;
    st->rangeHigh2 = last2;
}

}  // namespace

OpenRayTests FindOpenRayTests(const ToolShape& tool, double v)
{
    OpenRayTests t{};
    t.active = tool.rayCut != TOOL_CUT_T_SLOT && tool.rayCut != TOOL_CUT_RADIUS && tool.cornerRadius >= 0.0;
    t.ball = tool.type == TOOL_BALL;
    t.hasShank = tool.g->hasShank;
    t.fourLanes = SummaryFourLanes();
    static uint64_t s_Round = 0;
    t.round = ++s_Round;
    t.keep = s_KeepStretches;
    t.sphereRadius = v;
    const double reach = t.hasShank ? std::max(v, tool.g->shankRadius) : v;
    t.outsideReach = reach * reach * (1.0 + 1e-9);
    t.paddedSphere = v + kPadding;
    t.paddedReach = tool.bodyReach + kPadding;
    t.cornerCentreHeight = tool.g->cornerCentreHeight;
    t.tops = g_RaySummaries.tops;
    t.topCounts = g_RaySummaries.topCounts;
    for (int f = 0; f < 2; f++) {
        t.gaps[f] = g_RaySummaries.gapEntries[f];
        t.gapCounts[f] = g_RaySummaries.gapCounts[f];
    }
    return t;
}

void NoteNarrowedPositions(int reaching, int narrowedToNothing)
{
    s_KeepStretches = reaching > 0 && 2 * int64_t(narrowedToNothing) > int64_t(reaching);
}

void HoldOpenRayWindows(int workers)
{
    if (s_WindowWorkers >= workers) return;
    try {
        s_RowWindows.resize(size_t(workers) * kKeptFamilies * kWindowRows);
        s_WindowWorkers = workers;
    } catch (const std::bad_alloc&) {
        // Without them the rays are tested without the stretches kept.
    }
}

void ReleaseOpenRayWindows()
{
    std::vector<RowWindow>().swap(s_RowWindows);
    s_WindowWorkers = 0;
}

void NarrowRangesToOpenRays(const OpenRayTests& t, int worker, DexelSweepState* const states[3])
{
    if (!t.active) return;
    for (int f = 0; f < 3; f++) {
        DexelSweepState* st = states[f];
        if (st->rangeLow1 > st->rangeHigh1 || st->rangeLow2 > st->rangeHigh2) continue;
        const DexelDirectionBlock* b = kCutBlocks[f];
        const double* n = st->axisVector;
        const double* tip = st->basePoint;
        const double* C = st->cornerCentrePoint;
        if (n[0] == 0.0 && n[1] == 0.0 && n[2] > 0.0) {
            const float* tops = t.tops && t.topCounts == b->counts ? t.tops : nullptr;
            const double R = t.sphereRadius;
            const double sphereMargin = 1e-9 * (1.0 + std::fabs(C[2]));
            NarrowToOpenRows(AxialRays{b, &t, tops, tip[0], tip[1], tip[2], C[0], C[1], C[2], R * R, sphereMargin}, st);
        } else if (n[2] == 0.0) {
            const int family = b->rayAxis;
            const float* gaps = (family == 0 || family == 1) && t.gaps[family] && t.gapCounts[family] == b->counts
                                    ? t.gaps[family]
                                    : nullptr;
            // A ball's upper parts start at the column's base (its sphere's centre) or lower at the shank's.
            double upper = t.cornerCentreHeight;
            if (t.hasShank) {
                double shankHeight = 0.0;
                for (int k = 0; k < 3; k++) shankHeight += n[k] * (st->shankBasePoint[k] - tip[k]);
                upper = std::min(upper, shankHeight);
            }
            RowWindow* windows =
                t.keep && (family == 0 || family == 1) && worker < s_WindowWorkers
                    ? s_RowWindows.data() + (size_t(worker) * kKeptFamilies + size_t(family)) * kWindowRows
                    : nullptr;
            NarrowToOpenRows(
                AcrossRays{b, &t, gaps, n[0], n[1], tip[0], tip[1], tip[2], C[0], C[1], C[2], upper, windows}, st);
        }
    }
}

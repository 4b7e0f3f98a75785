// The torus hulls and stretch clearances of many rays at once: stage after stage across up to
// sixteen rays, two at a time (pairs of doubles) or four at a time (AVX2), every ray getting the very
// values of the one-ray routines, so that the results do not depend on the processor.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "simulation/kernel/cut_ray_intersections.h"
#include "simulation/kernel/torus_solve.h"

#if defined(__x86_64__) && defined(__GNUC__)
// The four-lane routines run where the processor has AVX2 (ProcessorHasAvx2); their helpers are
// expanded in them.
#define QUMBRA_TORUS_FOUR_LANES 1
#define QUMBRA_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#endif

namespace {

// Two doubles worked on side by side: each operation is the IEEE operation of each element, so a
// pair gives both rays exactly the values each gets alone (no contraction: -ffp-contract=off).
typedef double Pair __attribute__((vector_size(16)));
typedef int64_t PairBits __attribute__((vector_size(16)));

inline Pair LoadPair(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }

// x > 0 ? sqrt(x) : 0 for each element (a NaN gives 0).
inline Pair SqrtOfPositive(Pair x)
{
#if defined(__SSE2__)
    return Pair(_mm_sqrt_pd(_mm_max_pd(__m128d(x), _mm_setzero_pd())));
#else
    Pair r;
    for (int i = 0; i < 2; i++) r[i] = x[i] > 0.0 ? std::sqrt(x[i]) : 0.0;
    return r;
#endif
}

inline Pair CopySign(Pair magnitude, Pair sign)
{
    const PairBits mask = {INT64_MIN, INT64_MIN};
    return Pair((PairBits(magnitude) & ~mask) | (PairBits(sign) & mask));
}

inline Pair Abs(Pair x)
{
    const PairBits mask = {INT64_MIN, INT64_MIN};
    return Pair(PairBits(x) & ~mask);
}

const int kTorusLanes = 16;

// The start of the cube root of |x| for every lane, from the bits (refined by Halley steps after).
void CubeRootStarts(int lanes, const double x[], double r[])
{
    for (int i = 0; i < lanes; i++) {
        const double a = std::fabs(x[i]);
        uint64_t bits;
        std::memcpy(&bits, &a, sizeof bits);
        bits = bits / 3 + 0x2A9F7893782DA1CEull;
        std::memcpy(&r[i], &bits, sizeof bits);
    }
}

// The cross coordinates of m rays in lanes 0 .. lanes - 1, the last ray repeated in the spare lanes.
inline void PadRayLanes(int lanes, int m, const double x1[], const double x2[], double c1[], double c2[])
{
    for (int i = 0; i < lanes; i++) {
        c1[i] = x1[std::min(i, m - 1)];
        c2[i] = x2[std::min(i, m - 1)];
    }
}

// Lanes whose ray misses the torus's bounding cylinder (mode 0: no crossing), where the caller has
// not checked it.
void DropRaysOffTorusBound(const double B[3], const double n[3], double Rc, double Rt, int m, const double c1[],
                           const double c2[], int mode[])
{
    for (int i = 0; i < m; i++) {
        double bt[2], bs[2];
        if (mode[i] != 0 && IntersectLineWithToolCylinder(B, n, Rc + Rt, 2.0 * Rt, c1[i], c2[i], bt, bs) != 2)
            mode[i] = 0;
    }
}

// The hulls of the lanes once their roots are refined: none for mode 0, the refined ends where both
// last steps were negligible, else the full solve of the ray on its own.
void TakeTorusHulls(const double B[3], const double n[3], double Rc, double Rt, int m, const double c1[],
                    const double c2[], const int mode[], const double step[2][kTorusLanes],
                    const double ends[2][kTorusLanes], double t[][2], int found[])
{
    for (int i = 0; i < m; i++) {
        if (mode[i] == 0) {
            found[i] = 0;
            continue;
        }
        if (mode[i] != 3 && std::fabs(step[0][i]) <= 1e-9 * (1.0 + 2.0 * Rt) &&
            std::fabs(step[1][i]) <= 1e-9 * (1.0 + 2.0 * Rt)) {
            t[i][0] = std::min(ends[0][i], ends[1][i]);
            t[i][1] = std::max(ends[0][i], ends[1][i]);
            found[i] = 2;
            continue;
        }
        double tt[4], ss[4];
        found[i] = TakeHull(IntersectLineWithTorusInBound(B, n, Rc, Rt, c1[i], c2[i], true, tt, ss), tt, t[i]);
    }
}

// The values of the pairs' stages for up to sixteen rays: the quartic's terms (w, L, U), the
// resolvent cubic's (Bc, R, Q, its discriminant D and the size D is compared with), the cube root's
// argument x, start r and the resolvent's largest root y, the two factor quadratics' coefficients,
// discriminants and roots, and the kept ends.
struct TorusPairStages {
    double w[kTorusLanes], L[kTorusLanes], U[kTorusLanes], Bc[kTorusLanes], R[kTorusLanes], Q[kTorusLanes];
    double D[kTorusLanes], size[kTorusLanes], x[kTorusLanes], outside[kTorusLanes];
    double r[kTorusLanes], y[kTorusLanes];
    double beta[2][kTorusLanes], gamma[2][kTorusLanes], disc[2][kTorusLanes], roots[2][2][kTorusLanes];
    double end[2][kTorusLanes];
};

// The quartic's and the resolvent's terms of every lane, and each lane's mode: 0 passes outside the
// torus's bounding sphere, 1 one real resolvent root, 2 three, 3 the full solve.
__attribute__((always_inline)) inline void FindResolventPairs(const double B[3], const double n[3], double Rc,
                                                              double Rt, const TorusAxisConstants& k, int lanes,
                                                              const double c1[], const double c2[], TorusPairStages* s,
                                                              int mode[])
{
    const double K = k.K;
    const double bound = std::fabs(Rc) + Rt;
    const double centreBase1 = B[0] + Rt * n[0], centreBase2 = B[1] + Rt * n[1];
    for (int i = 0; i < lanes; i += 2) {
        const Pair p1 = LoadPair(c1 + i), p2 = LoadPair(c2 + i);
        const Pair centre1 = centreBase1 - p1, centre2 = centreBase2 - p2;
        const Pair dx = B[0] - p1, dy = B[1] - p2;
        const Pair wv = n[0] * dx + n[1] * dy;
        const Pair Lv = (wv * k.q * k.invNz2 + wv - Rt) * k.invRc;
        const Pair Uv = (dx * dx + dy * dy + wv * wv * k.invNz2 - Rc * Rc) * k.invTwoRc;
        const Pair Bv = (4.0 * K * Uv - 1.0 - Lv * Lv) * k.invTwoK;
        const Pair Cc = -(Uv + Lv * Rt) * k.invK;
        const Pair Rv = (2.0 * Bv * Bv * Bv - 9.0 * Bv * Cc + 27.0 * k.E) * (1.0 / 54.0);
        const Pair Qv = (3.0 * Cc - Bv * Bv) * (1.0 / 9.0);
        const Pair Q3 = Qv * Qv * Qv;
        const Pair Dv = Rv * Rv + Q3;
        StorePair(s->w + i, wv);
        StorePair(s->L + i, Lv);
        StorePair(s->U + i, Uv);
        StorePair(s->Bc + i, Bv);
        StorePair(s->R + i, Rv);
        StorePair(s->Q + i, Qv);
        StorePair(s->D + i, Dv);
        StorePair(s->size + i, Rv * Rv + Abs(Q3));
        StorePair(s->x + i, -(Rv + CopySign(SqrtOfPositive(Dv), Rv)));
        // Outside the bounding sphere where centre1^2 + centre2^2 >= bound^2: a mask of all ones.
        const auto out = centre1 * centre1 + centre2 * centre2 >= bound * bound;
        StorePair(s->outside + i, Pair(out));
    }
    for (int i = 0; i < lanes; i++) {
        mode[i] = s->D[i] > 1e-6 * s->size[i] ? 1 : s->D[i] < -1e-6 * s->size[i] ? 2 : 3;
        uint64_t out;
        std::memcpy(&out, &s->outside[i], sizeof out);
        if (out != 0) mode[i] = 0;
    }
}

// The resolvent's largest root y of every lane: from the cube root of x (the start from the bits,
// then two Halley steps) where it has one real root, from the cosine form where it has three.
__attribute__((always_inline)) inline void FindResolventRootPairs(int m, int lanes, const int mode[],
                                                                  TorusPairStages* s)
{
    CubeRootStarts(lanes, s->x, s->r);
    for (int i = 0; i < lanes; i += 2) {
        const Pair xv = LoadPair(s->x + i);
        const Pair a = Abs(xv);
        Pair rv = LoadPair(s->r + i);
        for (int step = 0; step < 2; step++) {
            const Pair r3 = rv * rv * rv;
            rv = rv * (r3 + 2.0 * a) / (2.0 * r3 + a);
        }
        const Pair u = CopySign(rv, xv);
        StorePair(s->y + i, u - LoadPair(s->Q + i) / u - LoadPair(s->Bc + i) * (1.0 / 3.0));
    }
    for (int i = 0; i < m; i++)
        if (mode[i] == 2) {
            const double* Q = s->Q;
            const double theta = std::acos(-s->R[i] / std::sqrt(-(Q[i] * Q[i] * Q[i]))) * (1.0 / 3.0);
            s->y[i] = 2.0 * std::sqrt(-Q[i]) * std::cos(theta) - s->Bc[i] * (1.0 / 3.0);
        }
}

// The two factor quadratics K s^2 + beta s + gamma of every lane and their roots.
__attribute__((always_inline)) inline void FindFactorRootPairs(double Rt, const TorusAxisConstants& k, int lanes,
                                                               TorusPairStages* s)
{
    const double K = k.K;
    for (int i = 0; i < lanes; i += 2) {
        const Pair yv = LoadPair(s->y + i), Lv = LoadPair(s->L + i), Uv = LoadPair(s->U + i);
        const Pair a2 = 2.0 * yv * K - 1.0;
        const Pair b2 = yv * (2.0 * Uv + yv);
        const Pair af = SqrtOfPositive(a2);
        const Pair bf = CopySign(SqrtOfPositive(b2), yv * Lv + Rt);
        const Pair betas[2] = {Lv - af, Lv + af};
        const Pair gammas[2] = {Uv + yv - bf, Uv + yv + bf};
        for (int f = 0; f < 2; f++) {
            const Pair d = betas[f] * betas[f] - 4.0 * K * gammas[f];
            const Pair q = -0.5 * (betas[f] + CopySign(SqrtOfPositive(d), betas[f]));
            StorePair(s->beta[f] + i, betas[f]);
            StorePair(s->gamma[f] + i, gammas[f]);
            StorePair(s->disc[f] + i, d);
            StorePair(s->roots[f][0] + i, q * k.invK);
            StorePair(s->roots[f][1] + i, gammas[f] / q);
        }
    }
}

// Which roots are kept, in the order and with the tests of the single ray's routine: the lowest and
// highest in the tube's height range as each lane's ends, the lane's mode 0 where fewer than two are
// kept and 3 where the factoring does not decide them.
__attribute__((always_inline)) inline void KeepOuterRootsOfLanes(double Rt, double K, int m, int lanes, int mode[],
                                                                 TorusPairStages* s)
{
    for (int i = 0; i < lanes; i++) {
        s->end[0][i] = s->end[1][i] = 0.0;
        if (i >= m || mode[i] == 0 || mode[i] == 3) continue;
        bool decided = std::isfinite(s->y[i]);
        double list[4];
        int count = 0;
        for (int f = 0; f < 2 && decided; f++) {
            const double extent = s->beta[f][i] * s->beta[f][i] + 4.0 * K * std::fabs(s->gamma[f][i]);
            if (!(std::fabs(s->disc[f][i]) > 1e-6 * extent)) {
                decided = false;
            } else if (!(s->disc[f][i] < 0.0)) {
                list[count++] = s->roots[f][0][i];
                list[count++] = s->roots[f][1][i];
            }
        }
        int low = -1, high = -1;
        if (decided) decided = PickOuterTorusRoots(list, count, Rt, &low, &high);
        if (!decided) {
            mode[i] = 3;
        } else if (low < 0 || low == high) {
            mode[i] = 0;
        } else {
            s->end[0][i] = list[low];
            s->end[1][i] = list[high];
        }
    }
}

// A Newton step on the quartic at both kept ends of every lane: the steps, and the ends as ray
// coordinates.
__attribute__((always_inline)) inline void PolishOuterRootPairs(const double B[3], double Rt,
                                                                const TorusAxisConstants& k, int lanes,
                                                                const TorusPairStages* s, double step[2][kTorusLanes],
                                                                double ends[2][kTorusLanes])
{
    const double K = k.K;
    for (int e = 0; e < 2; e++)
        for (int i = 0; i < lanes; i += 2) {
            const Pair re = LoadPair(s->end[e] + i), Lv = LoadPair(s->L + i);
            const Pair q = (K * re + Lv) * re + LoadPair(s->U + i);
            const Pair value = q * q - (2.0 * Rt - re) * re;
            const Pair slope = 2.0 * q * (2.0 * K * re + Lv) - 2.0 * Rt + 2.0 * re;
            const Pair sv = value / slope;
            StorePair(step[e] + i, sv);
            StorePair(ends[e] + i, B[2] + (re - sv + LoadPair(s->w + i)) * k.invNz);
        }
}

// The arithmetic of IntersectLineWithTorusHullInBound for the tilted axes it solves in closed form,
// operation for operation, one stage at a time across up to sixteen rays, two at a time in each
// operation: the rays' long dependent chains (roots, cube root, quotients) overlap and share the
// divider, and every ray gets the very same values as on its own. Rays the fast factoring does not
// decide take the full solve one by one, as there.
void SolveTorusHullLanes(const double B[3], const double n[3], double Rc, double Rt, const TorusAxisConstants& k, int m,
                         const double x1[], const double x2[], bool boundMet, double t[][2], int found[])
{
    const int lanes = (m + 1) & ~1;  // the last ray repeated in a spare lane
    double c1[kTorusLanes], c2[kTorusLanes];
    PadRayLanes(lanes, m, x1, x2, c1, c2);
    TorusPairStages stages;
    int mode[kTorusLanes];
    FindResolventPairs(B, n, Rc, Rt, k, lanes, c1, c2, &stages, mode);
    if (!boundMet) DropRaysOffTorusBound(B, n, Rc, Rt, m, c1, c2, mode);
    FindResolventRootPairs(m, lanes, mode, &stages);
    FindFactorRootPairs(Rt, k, lanes, &stages);
    KeepOuterRootsOfLanes(Rt, k.K, m, lanes, mode, &stages);
    double step[2][kTorusLanes], ends[2][kTorusLanes];
    PolishOuterRootPairs(B, Rt, k, lanes, &stages, step, ends);
    TakeTorusHulls(B, n, Rc, Rt, m, c1, c2, mode, step, ends, t, found);
}

#if defined(QUMBRA_TORUS_FOUR_LANES)
QUMBRA_AVX2_INLINE __m256d CopySignFour(__m256d magnitude, __m256d sign)
{
    const __m256d signBit = _mm256_set1_pd(-0.0);
    return _mm256_or_pd(_mm256_andnot_pd(signBit, magnitude), _mm256_and_pd(signBit, sign));
}
QUMBRA_AVX2_INLINE __m256d AbsFour(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
QUMBRA_AVX2_INLINE __m256d NegateFour(__m256d v) { return _mm256_xor_pd(v, _mm256_set1_pd(-0.0)); }
// x > 0 ? sqrt(x) : 0 for each element (a NaN gives 0), as SqrtOfPositive.
QUMBRA_AVX2_INLINE __m256d SqrtOfPositiveFour(__m256d v)
{
    return _mm256_sqrt_pd(_mm256_max_pd(v, _mm256_setzero_pd()));
}

// CubeRootStarts for four values |x| (sign bit clear) in the lanes, without their going through
// memory: the bits divided by three exactly, as the high half of their product with
// 0xAAAAAAAAAAAAAAAB halved, from products of 32-bit halves.
QUMBRA_AVX2_INLINE __m256d CubeRootStartFour(__m256d a)
{
    const __m256i bits = _mm256_castpd_si256(a);
    const __m256i hi = _mm256_srli_epi64(bits, 32);
    const __m256i magicLow = _mm256_set1_epi64x(0xAAAAAAABll), magicHigh = _mm256_set1_epi64x(0xAAAAAAAAll);
    const __m256i lowHalf = _mm256_set1_epi64x(0xFFFFFFFFll);
    const __m256i lowLow = _mm256_srli_epi64(_mm256_mul_epu32(bits, magicLow), 32);
    const __m256i middle = _mm256_add_epi64(_mm256_mul_epu32(hi, magicLow), lowLow);
    const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(bits, magicHigh), _mm256_and_si256(middle, lowHalf));
    const __m256i high = _mm256_add_epi64(
        _mm256_add_epi64(_mm256_mul_epu32(hi, magicHigh), _mm256_srli_epi64(middle, 32)), _mm256_srli_epi64(cross, 32));
    const __m256i third = _mm256_srli_epi64(high, 1);
    return _mm256_castsi256_pd(_mm256_add_epi64(third, _mm256_set1_epi64x(0x2A9F7893782DA1CEll)));
}

// The values of the four-lane stages for up to sixteen rays (groups of four): the cube root's
// argument x and the resolvent's largest root y with the cubic's R, Q and Bc, the quartic's terms
// (w, L, U), the factor quadratics' roots (present where their discriminant is not negative),
// whether the factoring decides the lanes, and the kept ends.
struct TorusFourStages {
    alignas(32) double x[kTorusLanes], y[kTorusLanes];
    alignas(32) double R[kTorusLanes], Q[kTorusLanes], Bc[kTorusLanes];
    __m256d w[kTorusLanes / 4], L[kTorusLanes / 4], U[kTorusLanes / 4];
    __m256d roots[4][kTorusLanes / 4], present[2][kTorusLanes / 4], decided[kTorusLanes / 4];
    __m256d endValues[2][kTorusLanes / 4];
};

// FindResolventPairs four lanes at a time.
QUMBRA_AVX2_INLINE void FindResolventFour(const double B[3], const double n[3], double Rc, double Rt,
                                          const TorusAxisConstants& k, int lanes, const double c1[], const double c2[],
                                          TorusFourStages* s, int mode[])
{
    const double K = k.K;
    const double bound = std::fabs(Rc) + Rt;
    const __m256d vRt = _mm256_set1_pd(Rt);
    const __m256d vq = _mm256_set1_pd(k.q), vInvNz2 = _mm256_set1_pd(k.invNz2), vInvRc = _mm256_set1_pd(k.invRc);
    const __m256d vInvTwoRc = _mm256_set1_pd(k.invTwoRc), vInvTwoK = _mm256_set1_pd(k.invTwoK);
    const __m256d vInvK = _mm256_set1_pd(k.invK);
    const __m256d vFourK = _mm256_set1_pd(4.0 * K);
    const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0);
    for (int g = 0; g < lanes / 4; g++) {
        const int i = 4 * g;
        const __m256d p1 = _mm256_load_pd(c1 + i), p2 = _mm256_load_pd(c2 + i);
        const __m256d centre1 = _mm256_sub_pd(_mm256_set1_pd(B[0] + Rt * n[0]), p1);
        const __m256d centre2 = _mm256_sub_pd(_mm256_set1_pd(B[1] + Rt * n[1]), p2);
        const __m256d dx = _mm256_sub_pd(_mm256_set1_pd(B[0]), p1), dy = _mm256_sub_pd(_mm256_set1_pd(B[1]), p2);
        const __m256d wv =
            _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(n[0]), dx), _mm256_mul_pd(_mm256_set1_pd(n[1]), dy));
        const __m256d Lv =
            _mm256_mul_pd(_mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(wv, vq), vInvNz2), wv), vRt), vInvRc);
        const __m256d Uv =
            _mm256_mul_pd(_mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)),
                                                      _mm256_mul_pd(_mm256_mul_pd(wv, wv), vInvNz2)),
                                        _mm256_set1_pd(Rc * Rc)),
                          vInvTwoRc);
        const __m256d Bv = _mm256_mul_pd(
            _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(vFourK, Uv), one), _mm256_mul_pd(Lv, Lv)), vInvTwoK);
        const __m256d Cc = _mm256_mul_pd(NegateFour(_mm256_add_pd(Uv, _mm256_mul_pd(Lv, vRt))), vInvK);
        const __m256d Rv =
            _mm256_mul_pd(_mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(two, Bv), Bv), Bv),
                                                      _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(9.0), Bv), Cc)),
                                        _mm256_set1_pd(27.0 * k.E)),
                          _mm256_set1_pd(1.0 / 54.0));
        const __m256d Qv = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(3.0), Cc), _mm256_mul_pd(Bv, Bv)),
                                         _mm256_set1_pd(1.0 / 9.0));
        const __m256d Q3 = _mm256_mul_pd(_mm256_mul_pd(Qv, Qv), Qv);
        const __m256d Dv = _mm256_add_pd(_mm256_mul_pd(Rv, Rv), Q3);
        const __m256d size = _mm256_mul_pd(_mm256_set1_pd(1e-6), _mm256_add_pd(_mm256_mul_pd(Rv, Rv), AbsFour(Q3)));
        _mm256_store_pd(s->x + i, NegateFour(_mm256_add_pd(Rv, CopySignFour(SqrtOfPositiveFour(Dv), Rv))));
        _mm256_store_pd(s->R + i, Rv);
        _mm256_store_pd(s->Q + i, Qv);
        _mm256_store_pd(s->Bc + i, Bv);
        s->w[g] = wv;
        s->L[g] = Lv;
        s->U[g] = Uv;
        // 0: passes outside the torus; 1: one real resolvent root; 2: three; 3: full solve.
        const int outside = _mm256_movemask_pd(
            _mm256_cmp_pd(_mm256_add_pd(_mm256_mul_pd(centre1, centre1), _mm256_mul_pd(centre2, centre2)),
                          _mm256_set1_pd(bound * bound), _CMP_GE_OQ));
        const int oneRoot = _mm256_movemask_pd(_mm256_cmp_pd(Dv, size, _CMP_GT_OQ));
        const int threeRoots = _mm256_movemask_pd(_mm256_cmp_pd(Dv, NegateFour(size), _CMP_LT_OQ));
        for (int j = 0; j < 4; j++)
            mode[i + j] = outside >> j & 1 ? 0 : oneRoot >> j & 1 ? 1 : threeRoots >> j & 1 ? 2 : 3;
    }
}

// FindResolventRootPairs four lanes at a time.
QUMBRA_AVX2_INLINE void FindResolventRootFour(int m, int lanes, const int mode[], TorusFourStages* s)
{
    const __m256d two = _mm256_set1_pd(2.0);
    for (int i = 0; i < lanes; i += 4) {
        const __m256d xv = _mm256_load_pd(s->x + i);
        const __m256d a = AbsFour(xv);
        __m256d rv = CubeRootStartFour(a);
        for (int step = 0; step < 2; step++) {
            const __m256d r3 = _mm256_mul_pd(_mm256_mul_pd(rv, rv), rv);
            rv = _mm256_div_pd(_mm256_mul_pd(rv, _mm256_add_pd(r3, _mm256_mul_pd(two, a))),
                               _mm256_add_pd(_mm256_mul_pd(two, r3), a));
        }
        const __m256d u = CopySignFour(rv, xv);
        _mm256_store_pd(s->y + i, _mm256_sub_pd(_mm256_sub_pd(u, _mm256_div_pd(_mm256_load_pd(s->Q + i), u)),
                                                _mm256_mul_pd(_mm256_load_pd(s->Bc + i), _mm256_set1_pd(1.0 / 3.0))));
    }
    for (int i = 0; i < m; i++)
        if (mode[i] == 2) {
            const double* Q = s->Q;
            const double theta = std::acos(-s->R[i] / std::sqrt(-(Q[i] * Q[i] * Q[i]))) * (1.0 / 3.0);
            s->y[i] = 2.0 * std::sqrt(-Q[i]) * std::cos(theta) - s->Bc[i] * (1.0 / 3.0);
        }
}

// The two factor quadratics K s^2 + beta s + gamma of every group and their roots; decided where y is
// finite and both discriminants are clear of 0. Each stage runs over every group before the next
// starts, so that the groups' long chains (roots, then quotients) overlap instead of one group's
// waiting on the next stage.
QUMBRA_AVX2_INLINE void FindFactorRootsFour(double Rt, const TorusAxisConstants& k, int lanes, TorusFourStages* s)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0);
    const __m256d vK = _mm256_set1_pd(k.K), vRt = _mm256_set1_pd(Rt), vInvK = _mm256_set1_pd(k.invK);
    const __m256d vFourK = _mm256_set1_pd(4.0 * k.K);
    const __m256d infinity = _mm256_set1_pd(HUGE_VAL);
    for (int g = 0; g < lanes / 4; g++) {
        const int i = 4 * g;
        const __m256d yv = _mm256_load_pd(s->y + i), Lv = s->L[g], Uv = s->U[g];
        const __m256d a2 = _mm256_sub_pd(_mm256_mul_pd(_mm256_mul_pd(two, yv), vK), one);
        const __m256d b2 = _mm256_mul_pd(yv, _mm256_add_pd(_mm256_mul_pd(two, Uv), yv));
        const __m256d af = SqrtOfPositiveFour(a2);
        const __m256d bf = CopySignFour(SqrtOfPositiveFour(b2), _mm256_add_pd(_mm256_mul_pd(yv, Lv), vRt));
        const __m256d betas[2] = {_mm256_sub_pd(Lv, af), _mm256_add_pd(Lv, af)};
        const __m256d Uy = _mm256_add_pd(Uv, yv);
        const __m256d gammas[2] = {_mm256_sub_pd(Uy, bf), _mm256_add_pd(Uy, bf)};
        __m256d clear = _mm256_cmp_pd(AbsFour(yv), infinity, _CMP_LT_OQ);
        for (int f = 0; f < 2; f++) {
            const __m256d bb = _mm256_mul_pd(betas[f], betas[f]);
            const __m256d d = _mm256_sub_pd(bb, _mm256_mul_pd(vFourK, gammas[f]));
            const __m256d q = _mm256_mul_pd(_mm256_set1_pd(-0.5),
                                            _mm256_add_pd(betas[f], CopySignFour(SqrtOfPositiveFour(d), betas[f])));
            s->roots[2 * f][g] = _mm256_mul_pd(q, vInvK);
            s->roots[2 * f + 1][g] = _mm256_div_pd(gammas[f], q);
            const __m256d extent = _mm256_add_pd(bb, _mm256_mul_pd(vFourK, AbsFour(gammas[f])));
            clear = _mm256_and_pd(clear,
                                  _mm256_cmp_pd(AbsFour(d), _mm256_mul_pd(_mm256_set1_pd(1e-6), extent), _CMP_GT_OQ));
            s->present[f][g] = _mm256_cmp_pd(d, zero, _CMP_NLT_UQ);
        }
        s->decided[g] = clear;
    }
}

// The lowest and highest roots in the tube's height range as each lane's ends; undecided (mode 3)
// where a present root lies near an end of the range or is not a number, or a kept root lies near an
// earlier present one; mode 0 where fewer than two are kept.
QUMBRA_AVX2_INLINE void KeepOuterRootsFour(double Rt, int m, int lanes, int mode[], TorusFourStages* s)
{
    const double margin = 1e-6 * (1.0 + 2.0 * Rt);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d vMargin = _mm256_set1_pd(margin), vLowEnd = _mm256_set1_pd(-margin);
    const __m256d vHighIn = _mm256_set1_pd(2.0 * Rt - margin), vHighOut = _mm256_set1_pd(2.0 * Rt + margin);
    const __m256d infinity = _mm256_set1_pd(HUGE_VAL);
    for (int g = 0; g < lanes / 4; g++) {
        const int i = 4 * g;
        __m256d inRange[4], low = infinity, high = NegateFour(infinity), kept = zero, keptTwo = zero;
        __m256d isDecided = s->decided[g];
        for (int e = 0; e < 4; e++) {
            const __m256d re = s->roots[e][g], has = s->present[e / 2][g];
            inRange[e] = _mm256_and_pd(
                has, _mm256_and_pd(_mm256_cmp_pd(re, vMargin, _CMP_GT_OQ), _mm256_cmp_pd(re, vHighIn, _CMP_LT_OQ)));
            const __m256d outside =
                _mm256_or_pd(_mm256_cmp_pd(re, vLowEnd, _CMP_LT_OQ), _mm256_cmp_pd(re, vHighOut, _CMP_GT_OQ));
            isDecided = _mm256_andnot_pd(_mm256_andnot_pd(_mm256_or_pd(inRange[e], outside), has), isDecided);
            for (int j = 0; j < e; j++) {
                const __m256d apart = _mm256_cmp_pd(AbsFour(_mm256_sub_pd(s->roots[j][g], re)), vMargin, _CMP_GT_OQ);
                isDecided = _mm256_andnot_pd(_mm256_andnot_pd(apart, _mm256_and_pd(inRange[e], s->present[j / 2][g])),
                                             isDecided);
            }
            low = _mm256_blendv_pd(low, _mm256_min_pd(low, re), inRange[e]);
            high = _mm256_blendv_pd(high, _mm256_max_pd(high, re), inRange[e]);
            keptTwo = _mm256_or_pd(keptTwo, _mm256_and_pd(kept, inRange[e]));
            kept = _mm256_or_pd(kept, inRange[e]);
        }
        // Lanes kept with two roots get their ends; the others 0, as in the pairs.
        const __m256d use = _mm256_and_pd(isDecided, keptTwo);
        s->endValues[0][g] = _mm256_and_pd(low, use);
        s->endValues[1][g] = _mm256_and_pd(high, use);
        const int decidedBits = _mm256_movemask_pd(isDecided), useBits = _mm256_movemask_pd(use);
        for (int j = 0; j < 4; j++) {
            if (i + j >= m || mode[i + j] == 0 || mode[i + j] == 3) continue;
            mode[i + j] = !(decidedBits >> j & 1) ? 3 : !(useBits >> j & 1) ? 0 : mode[i + j];
        }
    }
}

// PolishOuterRootPairs four lanes at a time.
QUMBRA_AVX2_INLINE void PolishOuterRootsFour(const double B[3], double Rt, const TorusAxisConstants& k, int lanes,
                                             const TorusFourStages* s, double step[2][kTorusLanes],
                                             double ends[2][kTorusLanes])
{
    const __m256d vK = _mm256_set1_pd(k.K), vTwoK = _mm256_set1_pd(2.0 * k.K);
    const __m256d two = _mm256_set1_pd(2.0), vTwoRt = _mm256_set1_pd(2.0 * Rt);
    for (int g = 0; g < lanes / 4; g++) {
        const int i = 4 * g;
        for (int e = 0; e < 2; e++) {
            const __m256d re = s->endValues[e][g], Lv = s->L[g], Uv = s->U[g];
            const __m256d q = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(vK, re), Lv), re), Uv);
            const __m256d value = _mm256_sub_pd(_mm256_mul_pd(q, q), _mm256_mul_pd(_mm256_sub_pd(vTwoRt, re), re));
            const __m256d slope = _mm256_add_pd(
                _mm256_sub_pd(_mm256_mul_pd(_mm256_mul_pd(two, q), _mm256_add_pd(_mm256_mul_pd(vTwoK, re), Lv)),
                              vTwoRt),
                _mm256_mul_pd(two, re));
            const __m256d sv = _mm256_div_pd(value, slope);
            _mm256_store_pd(step[e] + i, sv);
            _mm256_store_pd(ends[e] + i, _mm256_add_pd(_mm256_set1_pd(B[2]),
                                                       _mm256_mul_pd(_mm256_add_pd(_mm256_sub_pd(re, sv), s->w[g]),
                                                                     _mm256_set1_pd(k.invNz))));
        }
    }
}

// SolveTorusHullLanes four rays at a time where the processor has the four-lane instructions: every
// arithmetic operation is the one of the pairs, in the same order on each ray, and comparisons are of
// the same kind (ordered: false for a NaN), so each ray gets the very same hull. The roots are
// picked with masks here: for kept roots clear of each other the lowest and the highest in the tube's
// height range are the ones the single ray's routine keeps.
__attribute__((target("avx2"))) void SolveTorusHullFour(const double B[3], const double n[3], double Rc, double Rt,
                                                        const TorusAxisConstants& k, int m, const double x1[],
                                                        const double x2[], bool boundMet, double t[][2], int found[])
{
    const int lanes = (m + 3) & ~3;  // the last ray repeated in the spare lanes
    alignas(32) double c1[kTorusLanes], c2[kTorusLanes];
    alignas(32) double step[2][kTorusLanes], ends[2][kTorusLanes];
    int mode[kTorusLanes];
    // Every lane set, the spare ones with the last ray: the stages read only the first `lanes`, but the
    // compiler cannot see that and, building from a profile, warns of unset lanes.
    PadRayLanes(kTorusLanes, m, x1, x2, c1, c2);
    TorusFourStages stages;
    FindResolventFour(B, n, Rc, Rt, k, lanes, c1, c2, &stages, mode);
    if (!boundMet) DropRaysOffTorusBound(B, n, Rc, Rt, m, c1, c2, mode);
    FindResolventRootFour(m, lanes, mode, &stages);
    FindFactorRootsFour(Rt, k, lanes, &stages);
    KeepOuterRootsFour(Rt, m, lanes, mode, &stages);
    PolishOuterRootsFour(B, Rt, k, lanes, &stages, step, ends);
    TakeTorusHulls(B, n, Rc, Rt, m, c1, c2, mode, step, ends, t, found);
}

// TorusHullAcrossAxis for m rays (at most kTorusLanes) four at a time: every lane does the single
// ray's operations in its order, with comparisons of the same kind (ordered, and a NaN passing the
// tests the single ray's early returns make), so each ray gets the very same hull. The square roots
// of every group are taken before the next stage needs them (the tube's half width, then the outer
// and inner chords), so that the groups' roots overlap: a ray's own roots depend on each other.
__attribute__((target("avx2"))) void TorusHullsAcrossAxisFour(const double B[3], const double n[3], double Rc,
                                                              double Rt, int m, const double x1[], const double x2[],
                                                              double t[][2], int found[])
{
    const int groups = (m + 3) / 4;  // the last ray repeated in the spare lanes
    alignas(32) double c1[kTorusLanes], c2[kTorusLanes];
    PadRayLanes(4 * groups, m, x1, x2, c1, c2);
    const double bound = std::fabs(Rc) + Rt;
    const __m256d zero = _mm256_setzero_pd(), vRc = _mm256_set1_pd(Rc), vTwoRt = _mm256_set1_pd(2.0 * Rt);
    const __m256d vN0 = _mm256_set1_pd(n[0]), vN1 = _mm256_set1_pd(n[1]), vB2 = _mm256_set1_pd(B[2]);
    __m256d met[kTorusLanes / 4], outer[kTorusLanes / 4], inner[kTorusLanes / 4], hole[kTorusLanes / 4];
    __m256d half[kTorusLanes / 4], ex[kTorusLanes / 4], ey[kTorusLanes / 4];
    for (int g = 0; g < groups; g++) {
        const __m256d p1 = _mm256_load_pd(c1 + 4 * g), p2 = _mm256_load_pd(c2 + 4 * g);
        const __m256d centre1 = _mm256_sub_pd(_mm256_set1_pd(B[0] + Rt * n[0]), p1);
        const __m256d centre2 = _mm256_sub_pd(_mm256_set1_pd(B[1] + Rt * n[1]), p2);
        const __m256d dx = _mm256_sub_pd(_mm256_set1_pd(B[0]), p1), dy = _mm256_sub_pd(_mm256_set1_pd(B[1]), p2);
        const __m256d height = NegateFour(_mm256_add_pd(_mm256_mul_pd(vN0, dx), _mm256_mul_pd(vN1, dy)));
        const __m256d off = _mm256_or_pd(
            _mm256_cmp_pd(_mm256_add_pd(_mm256_mul_pd(centre1, centre1), _mm256_mul_pd(centre2, centre2)),
                          _mm256_set1_pd(bound * bound), _CMP_GE_OQ),
            _mm256_or_pd(_mm256_cmp_pd(height, zero, _CMP_LE_OQ), _mm256_cmp_pd(height, vTwoRt, _CMP_GE_OQ)));
        met[g] = off;  // inverted below, once the chord is known
        half[g] = _mm256_sqrt_pd(_mm256_mul_pd(_mm256_sub_pd(vTwoRt, height), height));
        ex[g] = _mm256_add_pd(dx, _mm256_mul_pd(height, vN0));
        ey[g] = _mm256_add_pd(dy, _mm256_mul_pd(height, vN1));
    }
    for (int g = 0; g < groups; g++) {
        const __m256d cross2 = _mm256_add_pd(_mm256_mul_pd(ex[g], ex[g]), _mm256_mul_pd(ey[g], ey[g]));
        const __m256d sum = _mm256_add_pd(vRc, half[g]), difference = _mm256_sub_pd(vRc, half[g]);
        outer[g] = _mm256_sub_pd(_mm256_mul_pd(sum, sum), cross2);
        inner[g] = _mm256_sub_pd(_mm256_mul_pd(difference, difference), cross2);
        met[g] = _mm256_andnot_pd(met[g], _mm256_cmp_pd(outer[g], zero, _CMP_GT_OQ));
        hole[g] = _mm256_and_pd(_mm256_cmp_pd(difference, zero, _CMP_GT_OQ), _mm256_cmp_pd(inner[g], zero, _CMP_GT_OQ));
        outer[g] = _mm256_sqrt_pd(outer[g]);
        inner[g] = _mm256_sqrt_pd(inner[g]);
    }
    for (int g = 0; g < groups; g++) {
        const __m256d t0 = _mm256_sub_pd(vB2, outer[g]), t1 = _mm256_add_pd(vB2, outer[g]);
        // Sorted, the four crossings are t0 <= B2 - ri <= B2 + ri <= t1; the upper two equal leave
        // the lower two, and those equal leave none.
        const __m256d tie = _mm256_and_pd(hole[g], _mm256_cmp_pd(_mm256_add_pd(vB2, inner[g]), t1, _CMP_EQ_OQ));
        const __m256d end = _mm256_blendv_pd(t1, _mm256_sub_pd(vB2, inner[g]), tie);
        // A hole the ray crosses without the tie keeps both ends; otherwise equal ends leave none.
        const __m256d kept =
            _mm256_and_pd(met[g], _mm256_or_pd(_mm256_andnot_pd(tie, hole[g]), _mm256_cmp_pd(t0, end, _CMP_NEQ_UQ)));
        alignas(32) double low[4], high[4];
        _mm256_store_pd(low, t0);
        _mm256_store_pd(high, end);
        const int metBits = _mm256_movemask_pd(met[g]), keptBits = _mm256_movemask_pd(kept);
        for (int j = 0; j < 4 && 4 * g + j < m; j++) {
            const int i = 4 * g + j;
            if (metBits >> j & 1) t[i][0] = low[j], t[i][1] = high[j];
            found[i] = keptBits >> j & 1 ? 2 : 0;
        }
    }
}
#endif

// The torus is solved four rays at a time where the processor allows it (unless a test asked for
// the pairs), else two.
bool s_TorusPairsOnly = false;

bool TorusFourLanes()
{
#if defined(QUMBRA_TORUS_FOUR_LANES)
    return ProcessorHasAvx2() && !s_TorusPairsOnly;
#else
    return false;
#endif
}

#if defined(QUMBRA_TORUS_FOUR_LANES)
// TorusClearOfRayStretch for four stretches at once (axis checked by the caller): the same
// operations on each lane, ordered comparisons as there, min and max with the operand order of
// std::min and std::max, so each lane's answer is the single call's. In two stages, each run over
// several groups of four before the next (TorusClearOfRayStretchesFour), so that the groups'
// chains overlap: the stretch's heights and the ray's quartic terms, then the bound.
struct FourStretches {
    __m256d sa, sb, L, U, vertex, inHeights, outcome;  // outcome: the answer where !inHeights
};

QUMBRA_AVX2_INLINE void SetUpFourStretches(const double B[3], const double n[3], double Rc, double Rt,
                                           const TorusAxisConstants& k, const double* c1, const double* c2,
                                           const double* ta, const double* tb, FourStretches* f)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d vRt = _mm256_set1_pd(Rt), vTwoRt = _mm256_set1_pd(2.0 * Rt);
    const __m256d vTa = _mm256_loadu_pd(ta), vTb = _mm256_loadu_pd(tb);
    const __m256d dx = _mm256_sub_pd(_mm256_set1_pd(B[0]), _mm256_loadu_pd(c1));
    const __m256d dy = _mm256_sub_pd(_mm256_set1_pd(B[1]), _mm256_loadu_pd(c2));
    const __m256d w = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(n[0]), dx), _mm256_mul_pd(_mm256_set1_pd(n[1]), dy));
    const __m256d vB2 = _mm256_set1_pd(B[2]), vNz = _mm256_set1_pd(n[2]);
    const __m256d s0 = _mm256_sub_pd(_mm256_mul_pd(_mm256_sub_pd(vTa, vB2), vNz), w);
    const __m256d s1 = _mm256_sub_pd(_mm256_mul_pd(_mm256_sub_pd(vTb, vB2), vNz), w);
    const __m256d swap = _mm256_cmp_pd(s1, s0, _CMP_LT_OQ);
    // sa = max(sa, 0) and sb = min(sb, 2 Rt) as std::max and std::min give them (NaN kept).
    const __m256d sa = _mm256_max_pd(zero, _mm256_blendv_pd(s0, s1, swap));
    const __m256d sb = _mm256_min_pd(vTwoRt, _mm256_blendv_pd(s1, s0, swap));
    const __m256d ordered = _mm256_cmp_pd(vTa, vTb, _CMP_LE_OQ);
    f->sa = sa;
    f->sb = sb;
    f->inHeights = _mm256_and_pd(ordered, _mm256_cmp_pd(sa, sb, _CMP_LE_OQ));
    f->outcome = _mm256_and_pd(ordered, _mm256_cmp_pd(sa, sb, _CMP_GT_OQ));
    const __m256d L = _mm256_mul_pd(
        _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(w, _mm256_set1_pd(k.q)), _mm256_set1_pd(k.invNz2)), w),
                      vRt),
        _mm256_set1_pd(k.invRc));
    f->L = L;
    f->U = _mm256_mul_pd(_mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)),
                                                     _mm256_mul_pd(_mm256_mul_pd(w, w), _mm256_set1_pd(k.invNz2))),
                                       _mm256_set1_pd(Rc * Rc)),
                         _mm256_set1_pd(k.invTwoRc));
    f->vertex = _mm256_div_pd(NegateFour(L), _mm256_set1_pd(2.0 * k.K));
}

QUMBRA_AVX2_INLINE int FourStretchesClear(double Rt, const TorusAxisConstants& k, const FourStretches& f)
{
    const __m256d zero = _mm256_setzero_pd(), two = _mm256_set1_pd(2.0);
    const __m256d vK = _mm256_set1_pd(k.K), vTwoRt = _mm256_set1_pd(2.0 * Rt);
    const __m256d sa = f.sa, sb = f.sb, L = f.L, U = f.U;
    const __m256d qa = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(vK, sa), L), sa), U);
    const __m256d p0 = _mm256_sub_pd(_mm256_mul_pd(qa, qa), _mm256_mul_pd(_mm256_sub_pd(vTwoRt, sa), sa));
    const __m256d p1 = _mm256_add_pd(
        _mm256_sub_pd(
            _mm256_mul_pd(_mm256_mul_pd(two, qa), _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(2.0 * k.K), sa), L)),
            vTwoRt),
        _mm256_mul_pd(two, sa));
    const __m256d fourKU = _mm256_mul_pd(_mm256_set1_pd(4.0 * k.K), U);
    const __m256d c0 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(two, L), L), fourKU), two);
    const __m256d c1s = _mm256_mul_pd(_mm256_set1_pd(12.0 * k.K), L);
    const __m256d c2s = _mm256_set1_pd(12.0 * k.K * k.K);
    const __m256d atA = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(c2s, sa), c1s), sa), c0);
    const __m256d atB = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(c2s, sb), c1s), sb), c0);
    __m256d m = _mm256_min_pd(atB, atA);
    const __m256d inside =
        _mm256_and_pd(_mm256_cmp_pd(f.vertex, sa, _CMP_GT_OQ), _mm256_cmp_pd(f.vertex, sb, _CMP_LT_OQ));
    const __m256d atVertex = _mm256_sub_pd(_mm256_add_pd(fourKU, two), _mm256_mul_pd(L, L));
    m = _mm256_blendv_pd(m, _mm256_min_pd(atVertex, m), inside);
    const __m256d h = _mm256_sub_pd(sb, sa);
    const __m256d tolerance = _mm256_mul_pd(
        _mm256_set1_pd(1e-9), _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(qa, qa), _mm256_set1_pd(Rt * Rt)),
                                                          _mm256_mul_pd(AbsFour(p1), h)),
                                            _mm256_mul_pd(_mm256_mul_pd(AbsFour(m), h), h)));
    const __m256d atEnd = _mm256_add_pd(_mm256_add_pd(p0, _mm256_mul_pd(p1, h)),
                                        _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(0.5), m), h), h));
    const __m256d bounded =
        _mm256_and_pd(_mm256_cmp_pd(p0, tolerance, _CMP_GT_OQ), _mm256_cmp_pd(atEnd, tolerance, _CMP_GT_OQ));
    const __m256d innerMinimum =
        _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(m, zero, _CMP_GT_OQ), _mm256_cmp_pd(p1, zero, _CMP_LT_OQ)),
                      _mm256_cmp_pd(NegateFour(p1), _mm256_mul_pd(m, h), _CMP_LT_OQ));
    const __m256d innerClear = _mm256_cmp_pd(_mm256_mul_pd(_mm256_mul_pd(two, m), _mm256_sub_pd(p0, tolerance)),
                                             _mm256_mul_pd(p1, p1), _CMP_GT_OQ);
    const __m256d clearInside =
        _mm256_and_pd(bounded, _mm256_blendv_pd(_mm256_castsi256_pd(_mm256_set1_epi64x(-1)), innerClear, innerMinimum));
    return _mm256_movemask_pd(_mm256_blendv_pd(f.outcome, clearInside, f.inHeights));
}

__attribute__((target("avx2"))) void TorusClearOfRayStretchesFour(const double B[3], const double n[3], double Rc,
                                                                  double Rt, const TorusAxisConstants& k, int count,
                                                                  const double c1[], const double c2[],
                                                                  const double ta[], const double tb[], bool clear[])
{
    const int kGroups = 8;
    for (int first = 0; first < count; first += 4 * kGroups) {
        const int part = std::min(count - first, 4 * kGroups), groups = (part + 3) / 4;
        FourStretches f[kGroups];
        for (int g = 0; g < groups; g++) {
            const int i = first + 4 * g;
            if (i + 4 <= count) {
                SetUpFourStretches(B, n, Rc, Rt, k, c1 + i, c2 + i, ta + i, tb + i, &f[g]);
                continue;
            }
            // The last stretches padded with copies of the last one.
            double p1[4], p2[4], pa[4], pb[4];
            for (int j = 0; j < 4; j++) {
                const int from = std::min(i + j, count - 1);
                p1[j] = c1[from], p2[j] = c2[from], pa[j] = ta[from], pb[j] = tb[from];
            }
            SetUpFourStretches(B, n, Rc, Rt, k, p1, p2, pa, pb, &f[g]);
        }
        for (int g = 0; g < groups; g++) {
            const int i = first + 4 * g;
            const int bits = FourStretchesClear(Rt, k, f[g]);
            for (int j = 0; j < 4 && i + j < count; j++) clear[i + j] = (bits >> j & 1) != 0;
        }
    }
}
#endif

}  // namespace

void IntersectLinesWithTorusHullInBound(const double B[3], const double n[3], double Rc, double Rt, int rayCount,
                                        const double c1[], const double c2[], bool boundMet, double t[][2], int found[])
{
#if defined(QUMBRA_TORUS_FOUR_LANES)
    if (n[2] == 0.0 && Rt > 0.0 && TorusFourLanes()) {
        for (int first = 0; first < rayCount; first += kTorusLanes)
            TorusHullsAcrossAxisFour(B, n, Rc, Rt, std::min(kTorusLanes, rayCount - first), c1 + first, c2 + first,
                                     t + first, found + first);
        return;
    }
#endif
    if (!(std::fabs(n[2]) >= 0.1) || (n[0] == 0.0 && n[1] == 0.0) || !(Rt > 0.0) || !(Rc > 0.0)) {
        for (int i = 0; i < rayCount; i++)
            found[i] = IntersectLineWithTorusHullInBound(B, n, Rc, Rt, c1[i], c2[i], boundMet, t[i]);
        return;
    }
    const TorusAxisConstants& k = GetTorusAxisConstants(n, Rc, Rt);
#if defined(QUMBRA_TORUS_FOUR_LANES)
    if (TorusFourLanes()) {
        for (int first = 0; first < rayCount; first += kTorusLanes)
            SolveTorusHullFour(B, n, Rc, Rt, k, std::min(kTorusLanes, rayCount - first), c1 + first, c2 + first,
                               boundMet, t + first, found + first);
        return;
    }
#endif
    for (int first = 0; first < rayCount; first += kTorusLanes)
        SolveTorusHullLanes(B, n, Rc, Rt, k, std::min(kTorusLanes, rayCount - first), c1 + first, c2 + first, boundMet,
                            t + first, found + first);
}

void SetTorusPairsOnlyForTest(bool pairsOnly) { s_TorusPairsOnly = pairsOnly; }

void TorusClearOfRayStretches(const double B[3], const double n[3], double Rc, double Rt, int count, const double c1[],
                              const double c2[], const double ta[], const double tb[], bool clear[])
{
    if (!(std::fabs(n[2]) >= 0.1) || (n[0] == 0.0 && n[1] == 0.0) || !(Rt > 0.0) || !(Rc > 0.0)) {
        for (int i = 0; i < count; i++) clear[i] = false;
        return;
    }
#if defined(QUMBRA_TORUS_FOUR_LANES)
    if (TorusFourLanes()) {
        TorusClearOfRayStretchesFour(B, n, Rc, Rt, GetTorusAxisConstants(n, Rc, Rt), count, c1, c2, ta, tb, clear);
        return;
    }
#endif
    for (int i = 0; i < count; i++) clear[i] = TorusClearOfRayStretch(B, n, Rc, Rt, c1[i], c2[i], ta[i], tb[i]);
}

// The cylinder chords of a general tool's queued rays, ray by ray or four rays at a time (AVX2): each
// lane does the one-ray routine's operations in its order, so the results do not depend on it.
#include "simulation/kernel/chord_lanes.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// The one-lane routines below are kept out of line, so that the dispatch of AxisCylinderChords,
// SetUpFrameLanes and CylinderChordsAcrossAxis to the four lanes stays a few instructions.

// AxisCylinderChords one ray after the other, by AxisCylinderChordWithTerms.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
ChordBits
AxisCylinderChordLanes(const FrameLanes& f, int count, const AxisCylinderTerms& terms, const double* len, double lenAll,
                       bool capped, double* low, double* high)
{
    ChordBits bits{0, 0};
    ToolFrameRay ray{};
    ray.usable = true;
    ray.invA = f.invA;
    ray.invNz = f.invNz;
    const double T[3] = {0.0, 0.0, f.T2};
    ray.T = T;
    for (int i = 0; i < count; i++) {
        ray.w = f.w[i];
        ray.C = f.C[i];
        ray.disc0 = f.disc0[i];
        ray.scale = f.scale[i];
        ray.lastDisc = -1.0;
        double sLow, sHigh;
        const int status =
            AxisCylinderChordWithTerms(ray, terms, len ? len[i] : lenAll, capped, &low[i], &high[i], &sLow, &sHigh);
        bits.met |= unsigned(status == 2) << i;
        bits.open |= unsigned(status < 0) << i;
    }
    return bits;
}

#if defined(__x86_64__) && defined(__GNUC__)
// AxisCylinderChordLanes four rays at a time: each lane does the scalar routine's operations in its
// order, and the comparisons are of the same kind (ordered, false for NaN).
__attribute__((target("avx2"))) ChordBits AxisCylinderChordFour(const FrameLanes& f, int count,
                                                                const AxisCylinderTerms& terms, const double* len,
                                                                double lenAll, bool capped, double* low, double* high)
{
    ChordBits bits{0, 0};
    const __m256d AR2 = _mm256_set1_pd(terms.AR2), AAh2 = _mm256_set1_pd(terms.AAh2);
    const __m256d h = _mm256_set1_pd(terms.h), tiny = _mm256_set1_pd(1e-300);
    const __m256d minusTol = _mm256_set1_pd(-1e-5), tol = _mm256_set1_pd(1e-5);
    const __m256d invA = _mm256_set1_pd(f.invA), invNz = _mm256_set1_pd(f.invNz), T2 = _mm256_set1_pd(f.T2);
    const __m256d zero = _mm256_setzero_pd(), sign = _mm256_set1_pd(-0.0);
    const __m256d cappedMask = _mm256_castsi256_pd(_mm256_set1_epi64x(capped ? -1 : 0));
    for (int i = 0; i < count; i += 4) {
        const __m256d C = _mm256_loadu_pd(f.C + i), w = _mm256_loadu_pd(f.w + i);
        const __m256d L = len ? _mm256_loadu_pd(len + i) : _mm256_set1_pd(lenAll);
        const __m256d disc = _mm256_add_pd(_mm256_loadu_pd(f.disc0 + i), AR2);
        const __m256d size = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(f.scale + i), AR2), AAh2), tiny);
        const __m256d missed = _mm256_cmp_pd(disc, _mm256_mul_pd(minusTol, size), _CMP_LE_OQ);
        const __m256d decided = _mm256_cmp_pd(disc, _mm256_mul_pd(tol, size), _CMP_GE_OQ);
        const __m256d root = _mm256_sqrt_pd(disc);
        const __m256d up = _mm256_mul_pd(_mm256_sub_pd(root, C), invA);
        const __m256d down = _mm256_mul_pd(_mm256_sub_pd(_mm256_xor_pd(C, sign), root), invA);
        const __m256d s0 = _mm256_sub_pd(down, h), s1 = _mm256_sub_pd(up, h);
        __m256d gone = _mm256_cmp_pd(s1, zero, _CMP_LT_OQ);
        gone = _mm256_or_pd(gone, _mm256_and_pd(cappedMask, _mm256_cmp_pd(s0, L, _CMP_GT_OQ)));
        const __m256d base = _mm256_add_pd(T2, _mm256_mul_pd(_mm256_add_pd(h, w), invNz));
        const __m256d end = _mm256_add_pd(T2, _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(h, L), w), invNz));
        __m256d t0 = _mm256_add_pd(T2, _mm256_mul_pd(_mm256_add_pd(down, w), invNz));
        __m256d t1 = _mm256_add_pd(T2, _mm256_mul_pd(_mm256_add_pd(up, w), invNz));
        const __m256d below0 = _mm256_cmp_pd(s0, zero, _CMP_LT_OQ), below1 = _mm256_cmp_pd(s1, zero, _CMP_LT_OQ);
        const __m256d past0 = _mm256_andnot_pd(below0, _mm256_and_pd(cappedMask, _mm256_cmp_pd(s0, L, _CMP_GT_OQ)));
        const __m256d past1 = _mm256_andnot_pd(below1, _mm256_and_pd(cappedMask, _mm256_cmp_pd(s1, L, _CMP_GT_OQ)));
        t0 = _mm256_blendv_pd(_mm256_blendv_pd(t0, end, past0), base, below0);
        t1 = _mm256_blendv_pd(_mm256_blendv_pd(t1, end, past1), base, below1);
        const __m256d swap = _mm256_cmp_pd(t1, t0, _CMP_LT_OQ);
        _mm256_storeu_pd(low + i, _mm256_blendv_pd(t0, t1, swap));
        _mm256_storeu_pd(high + i, _mm256_blendv_pd(t1, t0, swap));
        const unsigned missBits = _mm256_movemask_pd(missed), decidedBits = _mm256_movemask_pd(decided);
        const unsigned goneBits = _mm256_movemask_pd(gone);
        bits.met |= (decidedBits & ~missBits & ~goneBits) << i;
        bits.open |= (~decidedBits & ~missBits & 15u) << i;
    }
    return bits;
}
#endif

// The chords four rays at a time where the processor allows it (unless a test asked for one ray
// after the other).
bool s_ChordsOneByOne = false;

bool ChordFourLanes() { return ProcessorHasAvx2() && !s_ChordsOneByOne; }

// The quadratics of rays 0 .. lanes - 1 of a row at cross coordinates c1[i] and c2 about tip T on
// the axis values k, as SetUpToolFrameRayOnAxis finds them.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void SetUpFrameLanesOneByOne(const ToolFrameAxis& k, const double T[3], const double n[3], const double* c1,
                             double c2, int lanes, FrameLanes* f)
{
    for (int i = 0; i < lanes; i++) {
        ToolFrameRay ray;
        SetUpToolFrameRayOnAxis(k, T, n, c1[i], c2, &ray);
        f->w[i] = ray.w;
        f->C[i] = ray.C;
        f->disc0[i] = ray.disc0;
        f->scale[i] = ray.scale;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// SetUpFrameLanesOneByOne four rays at a time (lanes a multiple of four): each lane does
// SetUpToolFrameRayOnAxis's operations in its order; those of the row's c2 alone are done once.
__attribute__((target("avx2"))) void SetUpFrameLanesFour(const ToolFrameAxis& k, const double T[3], const double n[3],
                                                         const double* c1, double c2, int lanes, FrameLanes* f)
{
    const double dy = T[1] - c2, n1dy = n[1] * dy, dy2 = dy * dy;
    const __m256d T0 = _mm256_set1_pd(T[0]), n0 = _mm256_set1_pd(n[0]), n1dyAll = _mm256_set1_pd(n1dy);
    const __m256d dy2All = _mm256_set1_pd(dy2), Cfactor = _mm256_set1_pd(k.Cfactor);
    const __m256d invNz2 = _mm256_set1_pd(k.invNz2), A = _mm256_set1_pd(k.A);
    for (int i = 0; i < lanes; i += 4) {
        const __m256d dx = _mm256_sub_pd(T0, _mm256_loadu_pd(c1 + i));
        const __m256d w = _mm256_add_pd(_mm256_mul_pd(n0, dx), n1dyAll);
        const __m256d C = _mm256_mul_pd(w, Cfactor);
        const __m256d G =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), dy2All), _mm256_mul_pd(_mm256_mul_pd(w, w), invNz2));
        const __m256d CC = _mm256_mul_pd(C, C), AG = _mm256_mul_pd(A, G);
        _mm256_storeu_pd(f->w + i, w);
        _mm256_storeu_pd(f->C + i, C);
        _mm256_storeu_pd(f->disc0 + i, _mm256_sub_pd(CC, AG));
        _mm256_storeu_pd(f->scale + i, _mm256_add_pd(CC, AG));
    }
}
#endif

// CylinderChordsAcrossAxis one ray after the other, by CylinderChordAcrossAxis.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
unsigned
CylinderChordAcrossAxisLanes(const double* c1, double c2, int count, const double B[3], const double n[3], double R,
                             const double* len, double lenAll, bool capped, double* low, double* high)
{
    unsigned met = 0;
    for (int i = 0; i < count; i++) {
        double t[2], s[2];
        if (CylinderChordAcrossAxis(B, n, R, len ? len[i] : lenAll, capped, c1[i], c2, t, s) == 2) {
            low[i] = t[0];
            high[i] = t[1];
            met |= 1u << i;
        }
    }
    return met;
}

#if defined(__x86_64__) && defined(__GNUC__)
// CylinderChordAcrossAxisLanes four rays at a time for an axis that leans to both cross axes (the
// general case of CylinderChordAcrossAxis): each lane does the scalar routine's operations in its
// order, and the comparisons are of the same kind (ordered, false for NaN).
__attribute__((target("avx2"))) unsigned CylinderChordAcrossAxisFour(const double* c1, double c2, int count,
                                                                     const double B[3], const double n[3], double R,
                                                                     const double* len, double lenAll, bool capped,
                                                                     double* low, double* high)
{
    unsigned met = 0;
    const double dy = B[1] - c2, n1dy = n[1] * dy;
    const __m256d B0 = _mm256_set1_pd(B[0]), B2 = _mm256_set1_pd(B[2]), n0 = _mm256_set1_pd(n[0]);
    const __m256d n1 = _mm256_set1_pd(n[1]), dyAll = _mm256_set1_pd(dy), n1dyAll = _mm256_set1_pd(n1dy);
    const __m256d RR = _mm256_set1_pd(R * R), zero = _mm256_setzero_pd(), sign = _mm256_set1_pd(-0.0);
    const __m256d cappedMask = _mm256_castsi256_pd(_mm256_set1_epi64x(capped ? -1 : 0));
    for (int i = 0; i < count; i += 4) {
        const __m256d dx = _mm256_sub_pd(B0, _mm256_loadu_pd(c1 + i));
        const __m256d L = len ? _mm256_loadu_pd(len + i) : _mm256_set1_pd(lenAll);
        const __m256d height = _mm256_xor_pd(_mm256_add_pd(_mm256_mul_pd(n0, dx), n1dyAll), sign);
        const __m256d ex = _mm256_add_pd(dx, _mm256_mul_pd(height, n0));
        const __m256d ey = _mm256_add_pd(dyAll, _mm256_mul_pd(height, n1));
        const __m256d radicand = _mm256_sub_pd(_mm256_sub_pd(RR, _mm256_mul_pd(ex, ex)), _mm256_mul_pd(ey, ey));
        const __m256d out = _mm256_or_pd(_mm256_cmp_pd(height, zero, _CMP_LT_OQ),
                                         _mm256_and_pd(cappedMask, _mm256_cmp_pd(height, L, _CMP_GT_OQ)));
        const __m256d in = _mm256_andnot_pd(out, _mm256_cmp_pd(radicand, zero, _CMP_GT_OQ));
        const __m256d root = _mm256_sqrt_pd(radicand);
        _mm256_storeu_pd(low + i, _mm256_sub_pd(B2, root));
        _mm256_storeu_pd(high + i, _mm256_add_pd(B2, root));
        met |= unsigned(_mm256_movemask_pd(in)) << i;
    }
    return met & ((1u << count) - 1u);
}
#endif

}  // namespace

// The lanes' quadratics (SetUpFrameLanesOneByOne) with the row's shared values.
void SetUpFrameLanes(const ToolFrameAxis& k, const double T[3], const double n[3], const double* c1, double c2,
                     int lanes, FrameLanes* f)
{
    f->T2 = T[2];
    f->invA = k.invA;
    f->invNz = k.invNz;
#if defined(__x86_64__) && defined(__GNUC__)
    if (ChordFourLanes()) {
        SetUpFrameLanesFour(k, T, n, c1, c2, lanes, f);
        return;
    }
#endif
    SetUpFrameLanesOneByOne(k, T, n, c1, c2, lanes, f);
}

ChordBits AxisCylinderChords(const FrameLanes& f, int count, const AxisCylinderTerms& terms, const double* len,
                             double lenAll, bool capped, double* low, double* high)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (ChordFourLanes()) return AxisCylinderChordFour(f, count, terms, len, lenAll, capped, low, high);
#endif
    return AxisCylinderChordLanes(f, count, terms, len, lenAll, capped, low, high);
}

unsigned CylinderChordsAcrossAxis(const double* c1, double c2, int count, const double B[3], const double n[3],
                                  double R, const double* len, double lenAll, bool capped, double* low, double* high)
{
#if defined(__x86_64__) && defined(__GNUC__)
    // CylinderChordAcrossAxis's general case, for an axis along neither cross axis.
    if (ChordFourLanes() && n[0] != 0.0 && n[1] != 0.0)
        return CylinderChordAcrossAxisFour(c1, c2, count, B, n, R, len, lenAll, capped, low, high);
#endif
    return CylinderChordAcrossAxisLanes(c1, c2, count, B, n, R, len, lenAll, capped, low, high);
}

void SetCutChordsOneByOneForTest(bool oneByOne) { s_ChordsOneByOne = oneByOne; }

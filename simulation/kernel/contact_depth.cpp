// The classification of a chord's contact with a ray's material (touched or entered) and the notes of
// the body's probe.
#include "simulation/kernel/contact_depth.h"

#include <algorithm>
#include <cmath>

#include "simulation/kernel/cutting.h"
#include "simulation/kernel/interval_lists.h"
#include "work_model/dexel/dexel_intervals.h"

BodyContactProbe g_BodyContactProbe;

namespace {

// The core of the chord [t0, t1]: every point of the chord outside [*low, *high] lies within depth of
// the solid's surface, along the ray from a chord's end or across the cylinder of the largest radius,
// or within floorDepth of the plane of the lowest height, across it or along the ray from a chord's end
// on it. 0 when the core is empty.
int ChordCore(const ContactSolid& solid, double c1, double c2, double t0, double t1, double depth, double floorDepth,
              double* low, double* high)
{
    const double* B = solid.base;
    const double* a = solid.axis;
    const double dx = c1 - B[0], dy = c2 - B[1];
    // Height above the base at ray coordinate t: w + a[2] (t - B[2]).
    const double w = a[0] * dx + a[1] * dy;
    const double onFloor = solid.lowest + 1e-9;
    *low = t0 + (w + a[2] * (t0 - B[2]) <= onFloor ? floorDepth : depth);
    *high = t1 - (w + a[2] * (t1 - B[2]) <= onFloor ? floorDepth : depth);
    const double floor = solid.lowest + floorDepth;
    if (a[2] == 0.0) {
        if (!(w > floor)) return 0;
    } else if (a[2] > 0.0) {
        *low = std::max(*low, B[2] + (floor - w) / a[2]);
    } else {
        *high = std::min(*high, B[2] + (floor - w) / a[2]);
    }
    // Squared distance from the axis at t = B[2] + u: A u^2 - 2 h u + C.
    const double R = solid.reach - depth;
    if (!(R > 0.0)) return 0;
    const double A = 1.0 - a[2] * a[2];
    const double C = dx * dx + dy * dy - w * w;
    if (!(A > 0.0)) {
        // The ray runs along the axis, at one distance from it.
        if (!(C < R * R)) return 0;
    } else {
        const double h = w * a[2];
        const double disc = h * h - A * (C - R * R);
        if (!(disc > 0.0)) return 0;
        const double root = std::sqrt(disc);
        *low = std::max(*low, B[2] + (h - root) / A);
        *high = std::min(*high, B[2] + (h + root) / A);
    }
    return *low < *high;
}

}  // namespace

int ClassifyChordContact(const ContactSolid& solid, double c1, double c2, double t0, double t1, const double* material,
                         int n, double widen, const CutRidges* ridges)
{
    int k = 0;
    while (k + 1 < n && !(material[k + 1] > t0 - widen)) k += 2;
    if (!(k + 1 < n && material[k] < t1 + widen)) return CONTACT_NONE;
    double low, high;
    if (!ChordCore(solid, c1, c2, t0, t1, kContactDepth, kContactDepth, &low, &high)) return CONTACT_TOUCHES;
    if (ridges != nullptr && !(ridges->depth > kContactDepth)) ridges = nullptr;
    // The core of the material deeper than ridges (none on a ray within their depth of the surface).
    double deepLow = 0.0, deepHigh = 0.0;
    const int deep =
        ridges != nullptr && ChordCore(solid, c1, c2, t0, t1, ridges->depth, ridges->floorDepth, &deepLow, &deepHigh);
    // A ray along the axis that has no deeper core runs beside the side: material meets the solid
    // across the ray, not through its ends.
    const int beside = !deep && !(1.0 - solid.axis[2] * solid.axis[2] > 0.0);
    for (; k + 1 < n && material[k] < high; k += 2) {
        if (!(material[k + 1] > low)) continue;
        if (ridges == nullptr) return CONTACT_ENTERS;
        if (deep && material[k] < deepHigh && material[k + 1] > deepLow) return CONTACT_ENTERS;
        // Within the depth: through the ends that lie in the core, which a cut must have made; or, where
        // none lies there or the ray runs beside the side, beside a ray that a cut opened.
        const int entryInside = material[k] > low, exitInside = material[k + 1] < high;
        if (!beside && (entryInside || exitInside)) {
            const int32_t* tags = ridges->tags;
            if ((entryInside && tags[k] == 0) || (exitInside && tags[k + 1] == 0)) return CONTACT_ENTERS;
        } else if (ridges->block == nullptr || !IsNearCutOpening(ridges->block, ridges->index, low, high, 1)) {
            return CONTACT_ENTERS;
        }
    }
    return CONTACT_TOUCHES;
}

int IsNearCutOpening(const DexelDirectionBlock* b, int index, double low, double high, int reach)
{
    const int n1 = b->crossNodeCount1, n2 = b->crossNodeCount2;
    if (n1 <= 0) return 0;
    const int i1 = index % n1, i2 = index / n1;
    for (int step = 1; step <= reach; ++step) {
        const int near[4][2] = {{i1 - step, i2}, {i1 + step, i2}, {i1, i2 - step}, {i1, i2 + step}};
        for (const auto& j : near) {
            if (j[0] < 0 || j[0] >= n1 || j[1] < 0 || j[1] >= n2) continue;
            const int d = j[0] + j[1] * n1;
            const int n = b->counts[d];
            if (n <= 0) continue;  // no material: the work ends there, no cut opened it
            double endPair[2];
            int32_t tagPair[2];
            const double* ends = GetDexelEndsForReading(d, b->capacity, b->counts, b->ends, endPair);
            const int32_t* tags = GetDexelValuesForReading(d, b->capacity, b->counts, b->ends, b->values, tagPair);
            int k = 0;
            while (k + 1 < n && !(ends[k + 1] > low)) k += 2;
            if (k + 1 < n && ends[k] < high) continue;  // material in the stretch
            if ((k == 0 || tags[k - 1] != 0) && (k >= n || tags[k] != 0)) return 1;
        }
    }
    return 0;
}

double CutRidgeDepth(double radius, double pitch)
{
    if (!(pitch > 0.0) || !(radius > 0.0)) return kContactDepth;
    const double half = std::min(pitch, 2.0 * radius) * 0.5;
    const double chordHeight = radius - std::sqrt(radius * radius - half * half);
    return kContactDepth + 2.0 * chordHeight;
}

void NoteBodyContact(const DexelSweepState* state, const DexelDirectionBlock* block, int index, double c1, double c2,
                     double t0, double t1, const double* material, int n)
{
    BodyContactProbe& probe = g_BodyContactProbe;
    if (probe.enters.load(std::memory_order_relaxed)) return;
    const ContactSolid solid{state->basePoint, state->axisVector, probe.lowest, probe.reach};
    int32_t pair[2];
    const int32_t* tags =
        GetDexelValuesForReading(index, block->capacity, block->counts, block->ends, block->values, pair);
    const CutRidges ridges{block, index, tags, probe.cutDepth, probe.floorDepth};
    const int kind = ClassifyChordContact(solid, c1, c2, t0, t1, material, n, 0.0, &ridges);
    if (kind == CONTACT_NONE) return;
    if (!probe.met.load(std::memory_order_relaxed)) probe.met.store(1, std::memory_order_relaxed);
    if (kind == CONTACT_ENTERS) probe.enters.store(1, std::memory_order_relaxed);
}

void NoteBodyContactOfList(const DexelSweepState* state, const DexelDirectionBlock* block, int index, double c1,
                           double c2, const double* ends, int count, double minChord, const double* material, int n)
{
    // The candidates that cut, by their starts, and joined where they overlap: a point inside one
    // of them near the end of another is inside the body.
    struct Stretch {
        double low, high;
    };
    Stretch stretches[kMaxCandidateEnds / 2];
    int m = 0;
    for (int k = 0; k + 1 < count && m < kMaxCandidateEnds / 2; k += 2)
        if (ends[k + 1] - ends[k] >= minChord) stretches[m++] = Stretch{ends[k], ends[k + 1]};
    std::sort(stretches, stretches + m, [](const Stretch& p, const Stretch& q) { return p.low < q.low; });
    int joined = 0;
    for (int k = 0; k < m; k++) {
        if (joined > 0 && stretches[k].low <= stretches[joined - 1].high)
            stretches[joined - 1].high = std::max(stretches[joined - 1].high, stretches[k].high);
        else
            stretches[joined++] = stretches[k];
    }
    for (int k = 0; k < joined; k++)
        NoteBodyContact(state, block, index, c1, c2, stretches[k].low, stretches[k].high, material, n);
}

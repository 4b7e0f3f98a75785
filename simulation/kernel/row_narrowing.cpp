// The narrowing of a row of rays to those that can pass the reach tests of a tool whose axis crosses
// them obliquely or lies across them: bounds of the rays' cross offset, widened far beyond their
// rounding, so that every ray left out would fail the tests.
#include "simulation/kernel/row_narrowing.h"

#include <cmath>
#include <utility>

#include "work_model/work_model.h"

namespace {

// The bounds of w = n[0] a + n[1] b2 (a, b2 the ray's cross offsets from the tip T) for the rays of
// row i2 whose chord through the cylinder of radius P around the axis (of half length at most H,
// centred at n[2] w / A) meets the grid's span along the rays, widened by a pitch, on the tool's side
// of the tip plane (less planeMargin); widened by their own margin. False where no ray has a chord.
bool FindObliqueRowWBounds(const DexelDirectionBlock* block, int i2, double P, double planeMargin, double* wLow,
                           double* wHigh)
{
    const DexelSweepState* st = block->sweep;
    const double* n = st->axisVector;
    const double* T = st->basePoint;
    const double A = 1.0 - n[2] * n[2];
    const double b2 = block->crossCoordinates2[i2] - T[1];
    const double kLeast = n[1] == 0.0 ? std::fabs(n[0] * b2) : 0.0;  // least distance of a ray from the axis
    const double discMost = A * P * P - kLeast * kLeast;
    if (!(discMost > 0.0) || !(A > 0.0)) return false;
    const double H = std::sqrt(discMost) / A;
    double rayLow, rayHigh;
    const WorkModel* work = block->work;
    const int axis = block->rayAxis;
    if (block->rayCoordinates) {
        rayLow = block->rayCoordinates[0];
        rayHigh = block->rayCoordinates[block->rayNodeCount - 1];
    } else {
        rayLow = axis == 0 ? work->originX : axis == 1 ? work->originY : work->originZ;
        rayHigh = rayLow + (block->rayNodeCount - 1) * block->pitch;
    }
    const double U0 = rayLow - block->pitch - T[2], U1 = rayHigh + block->pitch - T[2];
    const double nz = n[2];
    // Lower bounds of w: the chord reaches the tool's side of the plane, and that side the span.
    double low, high;
    if (nz > 0.0) {
        low = std::max((-planeMargin / nz - H) / (nz / A + 1.0 / nz), -planeMargin - U1 * nz);
        low = std::max(low, (U0 - H) * A / nz);  // the chord's top above the span's start
        high = (U1 + H) * A / nz;                // its bottom below the span's end
    } else {
        low = std::max((-planeMargin + H * nz) / (nz * nz / A + 1.0), -planeMargin - U0 * nz);
        low = std::max(low, (U1 + H) * A / nz);
        high = (U0 - H) * A / nz;
    }
    const double wMargin = 1e-6 * (1.0 + std::fabs(low) + std::fabs(high));
    *wLow = low - wMargin;
    *wHigh = high + wMargin;
    return true;
}

// The bounds of a = c1 - T0 that the bounds of w give, and, where n[1] is not 0, the cylinder itself
// (|n[1] a - n[0] b2| < sqrt(A) P); widened by their own margin. False where they hold no ray.
bool BoundCrossOffset(const double n[3], double A, double b2, double P, double T0, double wLow, double wHigh,
                      double* aLowOut, double* aHighOut)
{
    double aLow = -HUGE_VAL, aHigh = HUGE_VAL;
    const double w0 = n[1] * b2;  // w at a = 0
    if (n[0] != 0.0) {
        aLow = (wLow - w0) / n[0];
        aHigh = (wHigh - w0) / n[0];
        if (aLow > aHigh) std::swap(aLow, aHigh);
    } else if (!(w0 >= wLow && w0 <= wHigh)) {
        return false;
    }
    if (n[1] != 0.0) {
        const double reach = std::sqrt(A) * P;
        double low = (n[0] * b2 - reach) / n[1], high = (n[0] * b2 + reach) / n[1];
        if (low > high) std::swap(low, high);
        aLow = std::max(aLow, low);
        aHigh = std::min(aHigh, high);
    }
    if (!(aLow <= aHigh)) return false;
    const double aMargin = 1e-6 * (1.0 + std::fabs(T0) + std::fabs(aLow) + std::fabs(aHigh));
    *aLowOut = aLow - aMargin;
    *aHighOut = aHigh + aMargin;
    return true;
}

// The chord reaches the tool's side of the plane where its centre lies there (u = m A + w > 0, with m
// the plane margin) or its half length exceeds the centre's distance from the plane:
// u^2 + nz^2 k^2 < nz^2 A P^2 for k = n[1] a - n[0] b2. Both are intervals of a and so is their hull;
// the rays outside it have no chord there. *aLow, *aHigh narrowed to that hull, widened far beyond the
// rounding of both the bounds and the rays' own tests (near a tangent the bounds move with the square
// root of that rounding). False where no ray is left.
bool BoundByChordOnToolSide(const double n[3], double A, double b2, double P, double T0, double planeMargin,
                            double* aLow, double* aHigh)
{
    const double nz = n[2];
    const double u0 = n[1] * b2 + planeMargin * A, k0 = -n[0] * b2;
    const double alpha = n[0] * n[0] + nz * nz * n[1] * n[1];
    const double beta = n[0] * u0 + nz * nz * n[1] * k0;
    const double gamma = u0 * u0 + nz * nz * (k0 * k0 - A * P * P);
    const double D = beta * beta - alpha * gamma;
    double kLow = HUGE_VAL, kHigh = -HUGE_VAL;  // the hull, empty so far
    if (alpha > 0.0 && D > 0.0) {
        const double root = std::sqrt(D);
        kLow = (-beta - root) / alpha;
        kHigh = (root - beta) / alpha;
    }
    // The centre on the tool's side, within the reach (aLow .. aHigh holds the latter).
    double cLow = *aLow, cHigh = *aHigh;
    if (n[0] > 0.0)
        cLow = std::max(cLow, -u0 / n[0]);
    else if (n[0] < 0.0)
        cHigh = std::min(cHigh, -u0 / n[0]);
    else if (!(u0 > 0.0))
        cHigh = cLow - 1.0;
    if (cLow <= cHigh) {
        kLow = std::min(kLow, cLow);
        kHigh = std::max(kHigh, cHigh);
    }
    if (!(kLow <= kHigh)) return false;
    const double margin = 1e-4 * (1.0 + std::fabs(T0) + std::fabs(kLow) + std::fabs(kHigh) + P);
    *aLow = std::max(*aLow, kLow - margin);
    *aHigh = std::min(*aHigh, kHigh + margin);
    return *aLow <= *aHigh;
}

}  // namespace

void NarrowObliqueRow(const DexelDirectionBlock* block, int i2, double P, double planeMargin, int* first, int* last)
{
    const DexelSweepState* st = block->sweep;
    const double* n = st->axisVector;
    const double* T = st->basePoint;
    const double A = 1.0 - n[2] * n[2];
    const double b2 = block->crossCoordinates2[i2] - T[1];
    double wLow, wHigh, aLow, aHigh;
    if (!FindObliqueRowWBounds(block, i2, P, planeMargin, &wLow, &wHigh) ||
        !BoundCrossOffset(n, A, b2, P, T[0], wLow, wHigh, &aLow, &aHigh) ||
        (A >= 1e-3 && std::fabs(n[2]) >= 1e-3 &&
         !BoundByChordOnToolSide(n, A, b2, P, T[0], planeMargin, &aLow, &aHigh))) {
        *last = *first - 1;
        return;
    }
    const double* c = block->crossCoordinates1;
    if (aLow > -HUGE_VAL) *first = int(std::lower_bound(c + *first, c + *last + 1, T[0] + aLow) - c);
    if (aHigh < HUGE_VAL) *last = int(std::upper_bound(c + *first, c + *last + 1, T[0] + aHigh) - c) - 1;
}

void NarrowAcrossRow(const DexelDirectionBlock* block, int i2, double P, double planeMargin, bool reach, int* first,
                     int* last)
{
    const DexelSweepState* st = block->sweep;
    const double* n = st->axisVector;
    const double* T = st->basePoint;
    const double b2 = block->crossCoordinates2[i2] - T[1];
    double aLow = -HUGE_VAL, aHigh = HUGE_VAL;
    if (std::fabs(n[0]) >= 1e-3) {
        const double bound = (-planeMargin - n[1] * b2) / n[0];
        if (n[0] > 0.0)
            aLow = bound;
        else
            aHigh = bound;
    }
    if (reach && std::fabs(n[1]) >= 1e-3) {
        double low = (n[0] * b2 - P) / n[1], high = (n[0] * b2 + P) / n[1];
        if (low > high) std::swap(low, high);
        aLow = std::max(aLow, low);
        aHigh = std::min(aHigh, high);
    }
    const double margin =
        1e-4 * (1.0 + std::fabs(T[0]) + std::fabs(b2) + P + (aLow > -HUGE_VAL ? std::fabs(aLow) : 0.0) +
                (aHigh < HUGE_VAL ? std::fabs(aHigh) : 0.0));
    aLow -= margin;
    aHigh += margin;
    if (!(aLow <= aHigh)) {
        *last = *first - 1;
        return;
    }
    const double* c = block->crossCoordinates1;
    if (aLow > -HUGE_VAL) *first = int(std::lower_bound(c + *first, c + *last + 1, T[0] + aLow) - c);
    if (aHigh < HUGE_VAL) *last = int(std::upper_bound(c + *first, c + *last + 1, T[0] + aHigh) - c) - 1;
}

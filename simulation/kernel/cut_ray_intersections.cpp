// Closed-form intersections of a dexel ray with the solids of revolution of a tool body but the
// torus (torus_intersections.cpp): capped and open cylinder, frustum, ellipsoidal tip, and the
// quadratic of a ray about the tip that the cylinders on the axis share. The cases follow exact
// comparisons of the axis components with 0; every routine returns its crossings in ascending ray
// order with the height of each above the solid's base.
#include "simulation/kernel/cut_ray_intersections.h"

#include <cmath>

#include "simulation/kernel/ray_solid_frame.h"

namespace {

const double kFarAlongAxis = 10000000.0;  // the open shank's reach along a ray parallel to the axis

// The cylinder cases 5 and 6 (nz not 0), with or without a top at len; clips heights outside
// [0, len] to the base and top planes. Returns 0 or 2.
int IntersectTiltedCylinder(const double B[3], const double n[3], double R, double len, bool capped, const RayFrame& f,
                            double t[2], double s[2])
{
    // For |nz| >= 0.1 this solves A s^2 + 2 C s + D = 0 in heights s above B, with -R^2 carried in
    // D. A nearly perpendicular axis instead uses the chord's midpoint s0 and its half length H.
    const double nz = n[2];
    const double nz2 = nz * nz;
    double sLow, sHigh, tLow, tHigh;
    if (std::fabs(nz) >= 0.1) {
        const double A = f.q * f.q / nz2 + f.q;
        const double C = f.w * f.q / nz2 + f.w;
        const double D = f.dx * f.dx + f.dy * f.dy + f.w * f.w / nz2 - R * R;
        const double disc = C * C - A * D;
        // A tangent, a miss, a NaN discriminant or a non-positive A gives 0.
        if (!(disc > 0.0) || !(A > 0.0)) return 0;
        const double root = std::sqrt(disc);
        sHigh = (root - C) / A;
        // The higher root below the base, or (when capped) the lower root above the top, puts the
        // whole chord outside.
        if (sHigh < 0.0) return 0;
        sLow = (-C - root) / A;
        if (capped && sLow > len) return 0;
        tLow = RayAtHeight(B, n, f, sLow);
        tHigh = RayAtHeight(B, n, f, sHigh);
    } else {
        const double rootQ = std::sqrt(f.q);
        const double delta = std::fabs(n[1] * f.dx - n[0] * f.dy) / rootQ;
        if (!(R > delta)) return 0;
        const double s0 = -f.w / f.q;
        const double H = std::sqrt((R * R - delta * delta) / f.q);
        // The heights spread by H nz about s0, so a negative nz reverses them; lower and upper
        // restore the order for the range test.
        sLow = s0 - H * nz;
        sHigh = s0 + H * nz;
        tLow = B[2] + s0 * nz - H;
        tHigh = B[2] + s0 * nz + H;
        const double lower = sLow < sHigh ? sLow : sHigh;
        const double upper = sLow < sHigh ? sHigh : sLow;
        if ((capped && lower > len) || upper < 0.0) return 0;
    }
    t[0] = tLow;
    t[1] = tHigh;
    s[0] = sLow;
    s[1] = sHigh;
    // An end past the base or top is moved onto that plane, and its ray coordinate is recomputed
    // there.
    for (int k = 0; k < 2; k++) {
        if (s[k] < 0.0) {
            s[k] = 0.0;
            t[k] = RayAtHeight(B, n, f, 0.0);
        } else if (capped && s[k] > len) {
            s[k] = len;
            t[k] = RayAtHeight(B, n, f, len);
        }
    }
    return OrderPair(t, s);
}

// The frustum radius R0 + k s, 0 <= s <= len, closed by its discs. The sign of k decides the case of
// a ray along the axis (growing: from the height where the radius reaches the ray up to the top;
// shrinking or constant: from the base up to that height).
int IntersectFrustum(const double B[3], const double n[3], double R0, double k, double len, double c1, double c2,
                     double t[2], double s[2])
{
    if (!(len > 0.0)) return 0;
    const RayFrame f = MakeRayFrame(B, n, c1, c2);
    const double nz = n[2];
    if (nz == 0.0) {
        // An axis across the ray keeps the whole ray at height -f.w, where the section is a disc
        // of radius R0 + k height.
        const double height = -f.w;
        if (height > len || height < 0.0) return 0;
        const double ex = f.dx + height * n[0];
        const double ey = f.dy + height * n[1];
        const double radius = height * k + R0;
        return ChordAtHeight(B[2], radius * radius - ex * ex - ey * ey, height, t, s);
    }
    if (n[0] == 0.0 && n[1] == 0.0) {
        // Axis along the ray: sStar is the height where the radius equals rho. Example: R0 2, k
        // 0.5, rho 3 give sStar 2, so with len 5 the ray is inside from 2 to 5. R0 4, k -1, rho 3
        // give a span from 0 to 1.
        const double rho = std::sqrt(f.dx * f.dx + f.dy * f.dy);
        double from, to;
        if (k > 0.0) {
            const double sStar = (rho - R0) / k;
            if (sStar > len) return 0;
            from = sStar > 0.0 ? sStar : 0.0;
            to = len;
        } else if (k == 0.0) {
            if (!(rho <= R0)) return 0;
            from = 0.0;
            to = len;
        } else {
            const double sStar = (rho - R0) / k;
            if (!(sStar > 0.0)) return 0;
            from = 0.0;
            to = sStar < len ? sStar : len;
        }
        t[0] = B[2] + from * nz;
        t[1] = B[2] + to * nz;
        s[0] = from;
        s[1] = to;
        return OrderPair(t, s);
    }
    const double nz2 = nz * nz;
    int found = 0;
    // The squared axis distance at the base; when it is within R0, the ray crosses the base disc.
    const double baseDistance2 = f.dx * f.dx + f.dy * f.dy + f.w * f.w / nz2;
    if (std::sqrt(baseDistance2) <= R0) {
        t[found] = RayAtHeight(B, n, f, 0.0);
        s[found++] = 0.0;
    }
    {
        // The ray's point at the top height, compared with radius R0 + k len, tests the top disc.
        const double tTop = RayAtHeight(B, n, f, len);
        const double ex = f.dx + len * n[0];
        const double ey = f.dy + len * n[1];
        const double ez = tTop - (B[2] + len * nz);
        if (std::sqrt(ex * ex + ey * ey + ez * ez) <= R0 + k * len) {
            t[found] = tTop;
            s[found++] = len;
        }
    }
    if (found < 2) {
        // The side crossings solve distance^2 = (R0 + k s)^2, that is M s^2 + 2 N s + G = 0. When
        // M is near 0 this becomes the linear root, and only roots strictly between 0 and len
        // count.
        const double M = f.q * f.q / nz2 + f.q - k * k;
        const double N = f.w * f.q / nz2 + f.w - R0 * k;
        const double G = baseDistance2 - R0 * R0;
        if (std::fabs(M) < 1e-14) {
            if (N != 0.0) {
                const double root = -G / (2.0 * N);
                if (root > 0.0 && root < len) {
                    t[found] = RayAtHeight(B, n, f, root);
                    s[found++] = root;
                }
            }
        } else {
            const double disc = N * N - G * M;
            if (disc > 0.0) {
                const double rootDisc = std::sqrt(disc);
                const double s1 = (-N - rootDisc) / M;
                if (s1 > 0.0 && s1 < len && found < 2) {
                    t[found] = RayAtHeight(B, n, f, s1);
                    s[found++] = s1;
                }
                const double s2 = (rootDisc - N) / M;
                // The second root is added only to complete a pair that is already begun.
                if (found == 1 && s2 > 0.0 && s2 < len) {
                    t[found] = RayAtHeight(B, n, f, s2);
                    s[found++] = s2;
                }
            }
        }
    }
    // Any count other than 2, as from a grazing ray, is reported as a miss.
    if (found != 2) return 0;
    return OrderPair(t, s);
}

}  // namespace

int IntersectLineWithToolCylinder(const double B[3], const double n[3], double R, double len, double c1, double c2,
                                  double t[2], double s[2])
{
    const RayFrame f = MakeRayFrame(B, n, c1, c2);
    // Axis along the ray: the ray is inside only if R strictly exceeds its distance from the axis,
    // and the chord is the full length. A downward axis puts the top first: B[2] 10, len 4, n[2]
    // -1 give t 6 to 10 with s 4 then 0.
    if (n[0] == 0.0 && n[1] == 0.0) {
        if (!(R > std::sqrt(f.dx * f.dx + f.dy * f.dy))) return 0;
        if (n[2] > 0.0) {
            t[0] = B[2];
            t[1] = B[2] + len * n[2];
            s[0] = 0.0;
            s[1] = len;
        } else {
            t[0] = B[2] + len * n[2];
            t[1] = B[2];
            s[0] = len;
            s[1] = 0.0;
        }
        return OrderPair(t, s);
    }
    if (n[2] == 0.0) return CylinderChordAcrossAxis(B, n, R, len, true, c1, c2, t, s);
    return IntersectTiltedCylinder(B, n, R, len, true, f, t, s);
}

int IntersectLineWithShank(const double B[3], const double n[3], double R, double c1, double c2, double t[2],
                           double s[2])
{
    const RayFrame f = MakeRayFrame(B, n, c1, c2);
    // The open end is the fixed coordinate +-kFarAlongAxis, not offset from B, and the pair is
    // already in ascending order.
    if (n[0] == 0.0 && n[1] == 0.0) {
        if (!(f.dx * f.dx + f.dy * f.dy < R * R)) return 0;
        if (n[2] > 0.0) {
            t[0] = B[2];
            t[1] = kFarAlongAxis;
            s[0] = 0.0;
            s[1] = kFarAlongAxis;
        } else {
            t[0] = -kFarAlongAxis;
            t[1] = B[2];
            s[0] = kFarAlongAxis;
            s[1] = 0.0;
        }
        return 2;
    }
    if (n[2] == 0.0) return CylinderChordAcrossAxis(B, n, R, 0.0, false, c1, c2, t, s);
    return IntersectTiltedCylinder(B, n, R, 0.0, false, f, t, s);
}

int IntersectLineWithToolCone(const double B[3], const double n[3], double R0, double k, double len, double c1,
                              double c2, double t[2], double s[2])
{
    // Both frustum entries share IntersectFrustum, which branches on the sign of k itself.
    return IntersectFrustum(B, n, R0, k, len, c1, c2, t, s);
}

int IntersectLineWithNextConeBand(const double B[3], const double n[3], double R0, double k, double len, double c1,
                                  double c2, double t[2], double s[2])
{
    return IntersectFrustum(B, n, R0, k, len, c1, c2, t, s);
}

int IntersectLineWithToolTip(const double B[3], const double n[3], double a, double b, double cap, double c1, double c2,
                             double t[2], double s[2])
{
    // a is the widest radius, reached at height b.
    if (!(a > 0.0) || !(b > 0.0)) return 0;
    const RayFrame f = MakeRayFrame(B, n, c1, c2);
    const double g = a / b;
    const double nz = n[2];
    if (nz == 0.0) {
        // A negative height makes (2b - height) height negative, so the radicand cannot be
        // positive.
        const double height = -f.w;
        if (height > cap) return 0;
        const double ex = f.dx + height * n[0];
        const double ey = f.dy + height * n[1];
        return ChordAtHeight(B[2], (2.0 * b - height) * g * g * height - ex * ex - ey * ey, height, t, s);
    }
    const double a2b = a * a / b;
    if (n[0] == 0.0 && n[1] == 0.0) {
        // Solves g^2 s (2b - s) = rho2 using g^2 b = a^2 / b; since nz is +-1, dividing by it maps
        // heights to t.
        const double rho2 = f.dx * f.dx + f.dy * f.dy;
        const double disc = a2b * a2b - rho2 * g * g;
        if (!(disc > 0.0)) return 0;
        const double root = std::sqrt(disc);
        s[0] = (a2b - root) / (g * g);
        s[1] = (a2b + root) / (g * g);
        t[0] = B[2] + s[0] / nz;
        t[1] = B[2] + s[1] / nz;
    } else {
        const double nz2 = nz * nz;
        // Solves (quadratic + g^2) s^2 + 2 (C - g a) s + G = 0, using g a = g^2 b.
        const double A = f.w * f.q / nz2 + f.w - g * a;
        const double M = f.q * f.q / nz2 + f.q + g * g;
        const double G = f.dx * f.dx + f.dy * f.dy + f.w * f.w / nz2;
        const double disc = A * A - G * M;
        if (!(disc > 0.0)) return 0;
        const double root = std::sqrt(disc);
        s[0] = (-A - root) / M;
        s[1] = (-A + root) / M;
        t[0] = RayAtHeight(B, n, f, s[0]);
        t[1] = RayAtHeight(B, n, f, s[1]);
    }
    // After ordering, an end past cap takes the other end's ray coordinate, while its s is kept.
    if ((s[0] > cap && s[1] > cap) || (s[0] < 0.0 && s[1] < 0.0)) return 0;
    OrderPair(t, s);
    if (s[0] > cap)
        t[0] = t[1];
    else if (s[1] > cap)
        t[1] = t[0];
    return 2;
}

void SetUpToolFrameAxis(const double n[3], ToolFrameAxis* k)
{
    const double q = n[0] * n[0] + n[1] * n[1];
    const double nz2 = n[2] * n[2];
    // The final check rejects a non-positive A, as when nx^2 + ny^2 underflows to 0.
    k->usable = n[2] != 0.0 && !(n[0] == 0.0 && n[1] == 0.0) && std::fabs(n[2]) >= 0.1;
    if (k->usable) {
        k->A = q * q / nz2 + q;
        k->Cfactor = q / nz2 + 1.0;
        k->invNz2 = 1.0 / nz2;
        k->invA = 1.0 / k->A;
        k->invNz = 1.0 / n[2];
        k->usable = k->A > 0.0;
    }
}

void SetUpToolFrameRay(const double T[3], const double n[3], double c1, double c2, ToolFrameRay* ray)
{
    // The values of the last axis seen, kept per thread.
    thread_local double t_LastAxis[3] = {NAN, NAN, NAN};
    thread_local ToolFrameAxis t_LastAxisValues = {0.0, 0.0, 0.0, 0.0, 0.0, false};
    // The NaN start never compares equal, so each thread's first call computes the axis values;
    // later calls recompute them only when a component changes.
    if (n[0] != t_LastAxis[0] || n[1] != t_LastAxis[1] || n[2] != t_LastAxis[2]) {
        for (int i = 0; i < 3; i++) t_LastAxis[i] = n[i];
        SetUpToolFrameAxis(n, &t_LastAxisValues);
    }
    const ToolFrameAxis& k = t_LastAxisValues;
    ray->T = T;
    ray->usable = k.usable;
    if (!k.usable) return;
    SetUpToolFrameRayOnAxis(k, T, n, c1, c2, ray);
}

bool ProcessorHasAvx2()
{
#if defined(__x86_64__) && defined(__GNUC__)
    // Initialised once, even under concurrent first calls; other builds report false, so the
    // four-lane paths are not taken.
    static const bool s_Avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return s_Avx2;
#else
    return false;
#endif
}

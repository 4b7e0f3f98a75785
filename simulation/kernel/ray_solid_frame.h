// The values of one ray against one solid of revolution with base B and axis n, shared by the
// closed-form intersections of the tool's solids: the offsets of the base from the ray, the ray's
// coordinate at a height above the base, and the ordering of a pair of crossings.
#pragma once
#include <cmath>

// Per-call values of a ray against a solid with base B and axis n.
struct RayFrame {
    double dx, dy;  // B - ray cross coordinates
    double w;       // nx dx + ny dy
    double q;       // nx^2 + ny^2
};

inline RayFrame MakeRayFrame(const double B[3], const double n[3], double c1, double c2)
{
    RayFrame f;
    f.dx = B[0] - c1;
    f.dy = B[1] - c2;
    f.w = n[0] * f.dx + n[1] * f.dy;
    f.q = n[0] * n[0] + n[1] * n[1];
    return f;
}

// Ray coordinate of the ray point at height s (nz not 0).
inline double RayAtHeight(const double B[3], const double n[3], const RayFrame& f, double s)
{
    return B[2] + (s + f.w) / n[2];
}

// Puts a pair into ascending ray order, heights carried along.
inline int OrderPair(double t[2], double s[2])
{
    if (t[1] < t[0]) {
        const double tt = t[0];
        t[0] = t[1];
        t[1] = tt;
        const double ss = s[0];
        s[0] = s[1];
        s[1] = ss;
    }
    return 2;
}

// A chord at one height s across a ray perpendicular to the axis (nz = 0): the pair Bz -+ root.
inline int ChordAtHeight(double Bz, double radicand, double height, double t[2], double s[2])
{
    if (!(radicand > 0.0)) return 0;
    const double root = std::sqrt(radicand);
    t[0] = Bz - root;
    t[1] = Bz + root;
    s[0] = height;
    s[1] = height;
    return 2;
}

// The chord of a ray with a swept sphere, cylinder or frustum: hand-worked chords (a capsule, a cylinder
// moved along its axis and across it, a flat end's corner passing an edge at 45 degrees), and random
// solids, moves and rays against the union of the chords of the solid at many positions along the move.
#include "simulation/checks/swept_chords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

struct ChordCase {
    const char* name;
    SweptSolid solid;
    double base[3], axis[3], d[3];
    int rayAxis;
    double point[3];
    int hit;
    double t0, t1;
};

TEST(SweptChords, HandWorkedChords)
{
    const ChordCase cases[] = {
        // A sphere of radius 2 about (0, 0, 0) moved 10 along X: a capsule; the X-ray through its axis
        // runs from -2 to 12, a Z-ray at x 5 from -2 to 2, one at x 11 through the end cap.
        {"capsule along its axis", {1, 0, 0, 2, 0}, {0, 0, 0}, {0, 0, 1}, {10, 0, 0}, 0, {0, 0, 0}, 1, -2, 12},
        {"capsule across", {1, 0, 0, 2, 0}, {0, 0, 0}, {0, 0, 1}, {10, 0, 0}, 2, {5, 0, 0}, 1, -2, 2},
        {"capsule end cap",
         {1, 0, 0, 2, 0},
         {0, 0, 0},
         {0, 0, 1},
         {10, 0, 0},
         2,
         {11, 0, 0},
         1,
         -std::sqrt(3.0),
         std::sqrt(3.0)},
        {"capsule missed", {1, 0, 0, 2, 0}, {0, 0, 0}, {0, 0, 1}, {10, 0, 0}, 2, {5, 2.5, 0}, 0, 0, 0},
        // A cylinder of radius 5 from height 0 to 20 moved 7 down its axis: a Z-ray inside runs from -7
        // to 20, one 4 off the axis likewise.
        {"cylinder down its axis", {0, 0, 20, 5, 5}, {0, 0, 0}, {0, 0, 1}, {0, 0, -7}, 2, {4, 0, 0}, 1, -7, 20},
        // Moved 10 along X: an X-ray at height 3 through the axis runs from -5 to 15, a Y-ray at x 12
        // from -sqrt(25 - 4) to sqrt(21).
        {"cylinder across", {0, 0, 20, 5, 5}, {0, 0, 0}, {0, 0, 1}, {10, 0, 0}, 0, {0, 0, 3}, 1, -5, 15},
        {"cylinder across, end",
         {0, 0, 20, 5, 5},
         {0, 0, 0},
         {0, 0, 1},
         {10, 0, 0},
         1,
         {12, 0, 3},
         1,
         -std::sqrt(21.0),
         std::sqrt(21.0)},
        // A flat end of radius 5 (20 high) whose tip goes from (5.3, 40, 10) to (-14.7, 40, -10): its lower
        // corner on +X runs along (10.3 - s, 10 - s), so the Z-ray at x 0 meets the body from z -0.3 (s
        // 10.3) up to 29.7, and the X-ray at z 0 (s from 10 to 20) from x -19.7 to 0.3.
        {"flat corner past an edge, Z-ray",
         {0, 0, 20, 5, 5},
         {5.3, 40, 10},
         {0, 0, 1},
         {-20, 0, -20},
         2,
         {0, 40, 0},
         1,
         -0.3,
         29.7},
        {"flat corner past an edge, X-ray",
         {0, 0, 20, 5, 5},
         {5.3, 40, 10},
         {0, 0, 1},
         {-20, 0, -20},
         0,
         {0, 40, 0},
         1,
         -19.7,
         0.3},
        // The same move 0.5 further off: the corner passes x 0 at z 0.2.
        {"flat corner clear of an edge",
         {0, 0, 20, 5, 5},
         {4.8, 40, 10},
         {0, 0, 1},
         {-20, 0, -20},
         2,
         {0, 40, 0},
         1,
         0.2,
         30},
        // A cone (a drill point) from radius 0 at height 0 to radius 4 at height 4, moved 10 along X: a
        // Z-ray at x 5 through the path of the point meets it from z 0.
        {"cone point across", {0, 0, 4, 0, 4}, {0, 0, 0}, {0, 0, 1}, {10, 0, 0}, 2, {5, 0, 0}, 1, 0, 4},
        // Without a move: the cone's own chord at x 2 runs from height 2 to 4.
        {"cone standing", {0, 0, 4, 0, 4}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, 2, {2, 0, 0}, 1, 2, 4},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.name);
        double t0 = 0, t1 = 0;
        const int hit = ChordOfSweptSolid(c.solid, c.base, c.axis, c.d, c.rayAxis, c.point, &t0, &t1);
        ASSERT_EQ(hit, c.hit);
        if (!hit) continue;
        EXPECT_NEAR(t0, c.t0, 1e-7);
        EXPECT_NEAR(t1, c.t1, 1e-7);
    }
}

// The chord of the solid standing at base (no move) on the ray, found from its quadratic along the
// ray: 0 when it misses.
int StandingChord(const SweptSolid& s, const double base[3], const double axis[3], int rayAxis, const double point[3],
                  double* t0, double* t1)
{
    double e[3] = {0, 0, 0};
    e[rayAxis] = 1;
    double w[3];
    for (int k = 0; k < 3; ++k) w[k] = (k == rayAxis ? 0.0 : point[k]) - base[k];
    if (s.sphere) {
        for (int k = 0; k < 3; ++k) w[k] -= axis[k] * s.h0;
        const double b = w[rayAxis];
        const double c = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - s.r0 * s.r0;
        const double disc = b * b - c;
        if (disc < 0) return 0;
        *t0 = -b - std::sqrt(disc);
        *t1 = -b + std::sqrt(disc);
        return 1;
    }
    // The solid is convex, so its chord is one stretch: find a point of it on a coarse sampling of the
    // ray, then each end by bisection.
    const double k = (s.r1 - s.r0) / (s.h1 - s.h0);
    auto inside = [&](double t) {
        double y[3];
        for (int a = 0; a < 3; ++a) y[a] = w[a] + t * e[a];
        const double h = y[0] * axis[0] + y[1] * axis[1] + y[2] * axis[2];
        if (h < s.h0 || h > s.h1) return false;
        const double R = s.r0 + k * (h - s.h0);
        return y[0] * y[0] + y[1] * y[1] + y[2] * y[2] - h * h <= R * R;
    };
    double in = 0;
    bool found = false;
    for (double t = -60; t <= 60 && !found; t += 0.01) {
        if (inside(t)) {
            in = t;
            found = true;
        }
    }
    if (!found) return 0;
    double out = in - 100, keep = in;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (out + keep);
        (inside(mid) ? keep : out) = mid;
    }
    *t0 = keep;
    out = in + 100;
    keep = in;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (out + keep);
        (inside(mid) ? keep : out) = mid;
    }
    *t1 = keep;
    return 1;
}

TEST(SweptChords, RandomMovesAgreeWithTheSolidSampledAlongTheMove)
{
    std::mt19937 random(20240517);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), positive(0.0, 1.0);
    int hits = 0;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        SweptSolid s;
        s.sphere = i % 4 == 0;
        s.h0 = s.sphere ? 3.0 * unit(random) : 2.0 * unit(random);
        s.h1 = s.h0 + 1.0 + 6.0 * positive(random);
        s.r0 = 0.5 + 3.0 * positive(random);
        s.r1 = i % 3 == 0 ? s.r0 : 3.0 * positive(random);
        double axis[3] = {0.3 * unit(random), 0.3 * unit(random), 1.0};
        if (i % 5 == 0) axis[0] = axis[1] = 0.0;
        const double size = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (double& a : axis) a /= size;
        const double base[3] = {unit(random), unit(random), unit(random)};
        double d[3] = {8.0 * unit(random), 8.0 * unit(random), 8.0 * unit(random)};
        if (i % 7 == 0) d[0] = d[1] = 0.0;
        const int rayAxis = i % 3;
        double point[3] = {base[0] + 4.0 * unit(random), base[1] + 4.0 * unit(random), base[2] + 4.0 * unit(random)};
        double t0 = 0, t1 = 0;
        const int hit = ChordOfSweptSolid(s, base, axis, d, rayAxis, point, &t0, &t1);
        // The union of the standing chords at positions along the move.
        int any = 0;
        double low = 0, high = 0;
        const int steps = 400;
        for (int j = 0; j <= steps; ++j) {
            double at[3];
            for (int k = 0; k < 3; ++k) at[k] = base[k] + d[k] * j / steps;
            double a = 0, b = 0;
            if (!StandingChord(s, at, axis, rayAxis, point, &a, &b)) continue;
            low = any ? std::min(low, a) : a;
            high = any ? std::max(high, b) : b;
            any = 1;
        }
        if (!any) {
            // The body may still graze the ray between the positions sampled: then its chord is short.
            if (hit) {
                EXPECT_LT(t1 - t0, 0.3);
            }
            continue;
        }
        ASSERT_TRUE(hit);
        ++hits;
        // The samples lie inside the swept body (within the sampling of the ray), and the swept body
        // reaches little beyond them (the sampling of the move).
        EXPECT_LE(t0, low + 1e-7);
        EXPECT_GE(t1, high - 1e-7);
        EXPECT_GE(t0, low - 0.15);
        EXPECT_LE(t1, high + 0.15);
    }
    EXPECT_GT(hits, 20);
}

}  // namespace

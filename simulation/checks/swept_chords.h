// The chord of a ray with the body a convex solid of revolution (a sphere, or a frustum of a cone, a
// cylinder when its radii are equal) sweeps when it moves along a straight segment. The swept body of a
// convex solid moved by d is the convex hull of its two end positions; the chord is found in the plane
// of the ray and d, where the solid's section is a conic, as the least and the greatest ray coordinate
// of that section within the move. The checks between two sub-steps build on it.
#pragma once

// A convex solid of revolution about a unit axis through a base point: a sphere of radius r0 about the
// point at height h0, or the frustum between heights h0 and h1 (h0 <= h1) whose radius grows linearly
// from r0 to r1 (both at least 0).
struct SweptSolid {
    int sphere;
    double h0, h1;
    double r0, r1;
};

// The chord of the ray along axis rayAxis (0 X, 1 Y, 2 Z) through `point` (its coordinate along
// rayAxis is not read) with the body the solid sweeps from base to base + d, its axis fixed. Returns 1
// with the least and the greatest ray coordinate of the swept body on the ray in *t0 and *t1 (a ray
// that only grazes it gives t0 = t1), 0 when the ray misses it.
int ChordOfSweptSolid(const SweptSolid& solid, const double base[3], const double axis[3], const double d[3],
                      int rayAxis, const double point[3], double* t0, double* t1);

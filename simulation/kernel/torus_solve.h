// What the one-ray and the many-ray torus solves share: the values of the torus quartic that depend
// only on the axis and the torus (kept per thread for the last ones seen), the hull of a sorted list
// of crossings, and the choice of the outer roots of the fast factoring.
#pragma once
#include <cmath>

// Values of the torus quartic that depend only on the axis and the torus, kept per thread for the
// last ones seen.
struct TorusAxisConstants {
    double n[3], Rc, Rt;
    double q, invNz2, invNz, invRc, invTwoRc, K, invK, invTwoK, E;
};

// The constants of axis n and torus (Rc, Rt), found again only when they differ from the calling
// thread's last ones.
const TorusAxisConstants& GetTorusAxisConstants(const double n[3], double Rc, double Rt);

inline int TakeHull(int count, const double tt[4], double t[2])
{
    if (count < 2) return 0;
    t[0] = tt[0];
    t[1] = tt[count - 1];
    return 2;
}

// The lowest and highest of the count roots (heights over the torus's lowest plane) that lie within
// the tube's height range 0..2 Rt, in *low, *high (-1: none). False where a root lies near an end of
// the range, two kept roots lie near each other or a root is not finite: then the full solve decides.
inline bool PickOuterTorusRoots(const double* roots, int count, double Rt, int* low, int* high)
{
    const double margin = 1e-6 * (1.0 + 2.0 * Rt);
    for (int i = 0; i < count; i++) {
        const double r = roots[i];
        if (r > margin && r < 2.0 * Rt - margin) {
            if (*low < 0 || r < roots[*low]) *low = i;
            if (*high < 0 || r > roots[*high]) *high = i;
            for (int j = 0; j < i; j++)
                if (!(std::fabs(roots[j] - r) > margin)) return false;
        } else if (!(r < -margin || r > 2.0 * Rt + margin)) {
            return false;
        }
    }
    return true;
}

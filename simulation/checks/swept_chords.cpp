// The chord of a ray with a swept sphere or frustum: the points of the ray are x = p + t e, the solid
// stands at base + m u for m from 0 to |d| (u the unit direction of the move), and a point lies in the
// swept body when x - base - m u lies in the solid for some such m. In (t, m) that set is a conic region
// (the solid's section by the plane of the ray and the move) cut by the lines of its caps and of the
// move's ends; the chord runs from its least to its greatest t, which lie where two of those lines
// cross, where a line crosses the conic, or where the conic's tangent runs along m.
#include "simulation/checks/swept_chords.h"

#include <cmath>

namespace {

// Q(t, m) = a11 t^2 + 2 a12 t m + a22 m^2 + 2 b1 t + 2 b2 m + c: at most 0 inside the solid's section.
struct Conic {
    double a11, a12, a22, b1, b2, c;
};

// A line alpha t + beta m + gamma = 0; as a bound, the side where the expression is at least 0 holds.
struct Line {
    double alpha, beta, gamma;
};

double EvaluateConic(const Conic& q, double t, double m)
{
    return q.a11 * t * t + 2.0 * q.a12 * t * m + q.a22 * m * m + 2.0 * q.b1 * t + 2.0 * q.b2 * m + q.c;
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// What the search keeps: the bounds of the region and the least and greatest t found in it.
struct Region {
    Conic q;
    Line bounds[4];
    int boundCount;
    double scale;  // squared size of the solid and its place: the rounding Q is judged with
    int found;
    double low, high;
};

// Keeps (t, m) when it lies in the region (within rounding).
void TakePoint(Region* r, double t, double m)
{
    if (!std::isfinite(t) || !std::isfinite(m)) return;
    for (int i = 0; i < r->boundCount; ++i) {
        const Line& b = r->bounds[i];
        if (b.alpha * t + b.beta * m + b.gamma < -1e-9) return;
    }
    if (EvaluateConic(r->q, t, m) > 1e-12 * (r->scale + t * t + m * m)) return;
    if (!r->found || t < r->low) r->low = t;
    if (!r->found || t > r->high) r->high = t;
    r->found = 1;
}

// The points where a line crosses the conic.
void TakeLineCrossings(Region* r, const Line& line)
{
    const double size = std::sqrt(line.alpha * line.alpha + line.beta * line.beta);
    if (!(size > 0.0)) return;
    // A point of the line and its unit direction.
    const double t0 = -line.gamma * line.alpha / (size * size), m0 = -line.gamma * line.beta / (size * size);
    const double dt = -line.beta / size, dm = line.alpha / size;
    const Conic& q = r->q;
    const double a = q.a11 * dt * dt + 2.0 * q.a12 * dt * dm + q.a22 * dm * dm;
    const double b = q.a11 * t0 * dt + q.a12 * (t0 * dm + m0 * dt) + q.a22 * m0 * dm + q.b1 * dt + q.b2 * dm;
    const double c = EvaluateConic(q, t0, m0);
    if (std::fabs(a) <= 1e-12) {
        // The line runs along the conic's asymptote (or the conic does not curve along it).
        if (b != 0.0) {
            const double s = -c / (2.0 * b);
            TakePoint(r, t0 + s * dt, m0 + s * dm);
        }
        return;
    }
    const double disc = b * b - a * c;
    if (disc < 0.0) return;
    const double root = std::sqrt(disc);
    const double k = -(b + (b < 0.0 ? -root : root));
    const double s1 = k / a;
    TakePoint(r, t0 + s1 * dt, m0 + s1 * dm);
    if (k != 0.0) {
        const double s2 = c / k;
        TakePoint(r, t0 + s2 * dt, m0 + s2 * dm);
    }
}

// The point where two bounds cross.
void TakeCorner(Region* r, const Line& p, const Line& q)
{
    const double det = p.alpha * q.beta - q.alpha * p.beta;
    const double size = (std::fabs(p.alpha) + std::fabs(p.beta)) * (std::fabs(q.alpha) + std::fabs(q.beta));
    if (!(std::fabs(det) > 1e-14 * size)) return;
    const double t = (p.beta * q.gamma - q.beta * p.gamma) / det;
    const double m = (q.alpha * p.gamma - p.alpha * q.gamma) / det;
    TakePoint(r, t, m);
}

}  // namespace

int ChordOfSweptSolid(const SweptSolid& solid, const double base[3], const double axis[3], const double d[3],
                      int rayAxis, const double point[3], double* t0, double* t1)
{
    double e[3] = {0.0, 0.0, 0.0};
    e[rayAxis] = 1.0;
    const double travel = std::sqrt(Dot(d, d));
    // The direction the solid is left behind in: against the move (any direction for no move).
    double u[3] = {axis[0], axis[1], axis[2]};
    if (travel > 0.0) {
        for (int k = 0; k < 3; ++k) u[k] = -d[k] / travel;
    }
    // The ray's point with ray coordinate 0, from the base (for a sphere, from its centre).
    double w[3];
    for (int k = 0; k < 3; ++k) w[k] = (k == rayAxis ? 0.0 : point[k]) - base[k];
    Region r;
    r.boundCount = 0;
    r.found = 0;
    r.low = r.high = 0.0;
    const double he = Dot(axis, e), hu = Dot(axis, u);
    if (solid.sphere) {
        for (int k = 0; k < 3; ++k) w[k] -= axis[k] * solid.h0;
        const double R = solid.r0;
        r.q = Conic{1.0, Dot(e, u), 1.0, Dot(e, w), Dot(u, w), Dot(w, w) - R * R};
        r.scale = Dot(w, w) + R * R;
    } else {
        // Radius rho + k h at height h; inside: |y|^2 - h^2 - (rho + k h)^2 <= 0.
        const double span = solid.h1 - solid.h0;
        const double k = span > 0.0 ? (solid.r1 - solid.r0) / span : 0.0;
        const double rho = solid.r0 - k * solid.h0;
        const double kappa = 1.0 + k * k;
        const double hw = Dot(axis, w);
        r.q = Conic{1.0 - kappa * he * he,
                    Dot(e, u) - kappa * he * hu,
                    1.0 - kappa * hu * hu,
                    Dot(e, w) - kappa * he * hw - rho * k * he,
                    Dot(u, w) - kappa * hu * hw - rho * k * hu,
                    Dot(w, w) - kappa * hw * hw - 2.0 * rho * k * hw - rho * rho};
        r.scale = Dot(w, w) + solid.r0 * solid.r0 + solid.r1 * solid.r1 + solid.h1 * solid.h1;
        // Height above the base: hw + he t + hu m, between h0 and h1.
        r.bounds[r.boundCount++] = Line{he, hu, hw - solid.h0};
        r.bounds[r.boundCount++] = Line{-he, -hu, solid.h1 - hw};
    }
    const Line start{0.0, 1.0, 0.0}, end{0.0, -1.0, travel};
    r.bounds[r.boundCount++] = start;
    r.bounds[r.boundCount++] = end;
    // Corners of the caps with the move's ends, and every bound across the conic.
    if (!solid.sphere) {
        for (int i = 0; i < 2; ++i) {
            TakeCorner(&r, r.bounds[i], start);
            TakeCorner(&r, r.bounds[i], end);
        }
    }
    for (int i = 0; i < r.boundCount; ++i) TakeLineCrossings(&r, r.bounds[i]);
    // Where the conic's tangent runs along m: dQ/dm = 0.
    TakeLineCrossings(&r, Line{r.q.a12, r.q.a22, r.q.b2});
    if (!r.found) return 0;
    *t0 = r.low;
    *t1 = r.high;
    return 1;
}

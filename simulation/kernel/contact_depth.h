// Contact that does not enter the material: a tool, neck or holder whose surface only lies on the
// material (a flat bottom on a face that is a plane of rays, a side tangent to a face, a rapid to the
// stock's top) reaches rays that lie in its surface, or within rounding of it, and would cut them.
// Such a contact is no interference and removes nothing; one that enters by any real depth is cut
// as before. A chord of a ray through a solid is classified by its core: the chord without the
// stretches that lie within kContactDepth of the solid's surface (near the chord's ends, near the
// lowest height of the solid, near the largest radius it reaches). Material in the core is entered;
// material the chord reaches only outside the core lies within kContactDepth of the surface.
#pragma once
#include <atomic>

#include "work_model/dexel/direction_blocks.h"

// The depth within which material counts as touched rather than entered (mm): far above the rounding
// of coordinates (1e-13 mm on a machine of a metre; at a tangent of a curved surface of radius R a
// rounding d reaches sqrt(2 R d) along the ray, 1.4e-6 mm at R = 10 mm), and a hundredth of the
// least increment a program can command (0.001 mm), so no commanded entry is taken for a touch.
constexpr double kContactDepth = 1e-5;

// The solid a chord belongs to, in the ray family's axis order (cross 1, cross 2, ray): heights are
// measured along the unit axis from base. No point of the solid lies below height `lowest` or
// farther than `reach` from the axis.
struct ContactSolid {
    const double* base;
    const double* axis;
    double lowest;
    double reach;
};

enum ContactKind { CONTACT_NONE = 0, CONTACT_TOUCHES = 1, CONTACT_ENTERS = 2 };

// How the chord [t0, t1] of the solid on the ray at (c1, c2) meets the material of n ends: not at
// all (CONTACT_NONE), only within kContactDepth of the solid's surface (CONTACT_TOUCHES), or deeper
// (CONTACT_ENTERS). `widen`: material ends within it of the chord count as met (0 for the body's
// subtraction, 1e-9 for the sections').
int ClassifyChordContact(const ContactSolid& solid, double c1, double c2, double t0, double t1, const double* material,
                         int n, double widen);

// The probe of the tool body at one position: while `active`, the sweeps change no ray and note
// instead whether some candidate met material (`met`) and whether some entered it (`enters`). The
// calling thread sets it between sweeps (the sweep's start hands it to the cutting threads); the
// cutting threads only raise the two flags.
struct BodyContactProbe {
    int active = 0;
    double lowest = 0.0;  // of the body, as ContactSolid
    double reach = 0.0;
    std::atomic<int> met{0};
    std::atomic<int> enters{0};
};
extern BodyContactProbe g_BodyContactProbe;

// Notes the chord [t0, t1] of the body at the position of state (its tip and axis) on the ray at
// (c1, c2) with material of n ends, which it meets.
void NoteBodyContact(const DexelSweepState* state, double c1, double c2, double t0, double t1, const double* material,
                     int n);
// The same for a ray's candidate list (count ends, at most kMaxCandidateEnds): candidates that overlap
// are one stretch of the body, and those shorter than minChord cut nothing.
void NoteBodyContactOfList(const DexelSweepState* state, double c1, double c2, const double* ends, int count,
                           double minChord, const double* material, int n);

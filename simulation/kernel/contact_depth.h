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
#include <cstdint>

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

// What tells the ridges a cut of the simulation leaves from the work's own material: the ray (its
// family and index: its neighbours are read), the line tags of its ends (parallel to its material: a
// cut's end carries its line, the work's own ends carry none), how deep the ridges may lie
// (CutRidgeDepth), and how deep under the plane of the solid's lowest height (kContactDepth for a flat
// bottom, which leaves a plane where it cuts and no ridges).
struct CutRidges {
    const DexelDirectionBlock* block;
    int index;
    const int32_t* tags;
    double depth;
    double floorDepth;
};

// How the chord [t0, t1] of the solid on the ray at (c1, c2) meets the material of n ends: not at
// all (CONTACT_NONE), only within kContactDepth of the solid's surface (CONTACT_TOUCHES), or deeper
// (CONTACT_ENTERS). `widen`: material ends within it of the chord count as met (0 for the body's
// subtraction, 1e-9 for the sections').
//
// With `ridges` (their depth above kContactDepth), material a cut left may lie up to that depth inside
// the solid and still only touch it. The cut of a move removes the tool's body at its sub-steps only,
// so its walls keep low ridges between the positions, which the tool, moving on, takes away: a tool
// that comes back onto its own path meets them. A ridge is an interval that reaches no deeper than
// the depth and meets the chord's core only through ends that a cut made (they carry a tag), or, when
// it spans the core (a ray beside the solid's side or under its bottom, in the band of that depth), an
// interval on a ray beside which a neighbouring ray lies open across the core, the opening bounded
// by ends a cut made: the ray stands at the edge of a cut. The work's own material, anything deeper,
// and a spanning interval with no such opening beside it are entered as before.
int ClassifyChordContact(const ContactSolid& solid, double c1, double c2, double t0, double t1, const double* material,
                         int n, double widen, const CutRidges* ridges = nullptr);

// Whether a ray within `reach` nodes of ray `index` of block along either cross axis lies open across
// [low, high], the opening bounded by ends that a cut made (at least one end, each one with a tag): the
// ray stands near the edge of a cut (with reach 1, beside it).
int IsNearCutOpening(const DexelDirectionBlock* b, int index, double low, double high, int reach);

// The depth of the ridges that the cut of a body of `radius` leaves between sub-steps `pitch` apart
// (the depth of CutRidges), with kContactDepth: twice the height of the chord of one sub-step on a
// circle of that radius, once for the round of the body across its path and once for a path that
// turns as tightly as the body is round; kContactDepth alone without a pitch (a move in one step
// leaves ridges no depth bounds).
double CutRidgeDepth(double radius, double pitch);

// The probe of the tool body at one position: while a sweep's state says it probes (contactProbe),
// the sweep changes no ray and notes instead whether some candidate met material (`met`) and whether
// some entered it (`enters`); the rows go by the general row loop (SweepRowAcrossAxis declines them,
// the Z-rows under a ball are not cut by their own loop), whose subtractions note the contact. The
// calling thread sets it between sweeps (the sweep's start hands it to the cutting threads); the
// cutting threads only raise the two flags.
struct BodyContactProbe {
    double lowest = 0.0;  // of the body, as ContactSolid
    double reach = 0.0;
    double cutDepth = 0.0;    // how deep material a cut bounds may lie and only touch (CutRidgeDepth)
    double floorDepth = 0.0;  // the same under the plane of the body's lowest height
    std::atomic<int> met{0};
    std::atomic<int> enters{0};
};
extern BodyContactProbe g_BodyContactProbe;

// Notes the chord [t0, t1] of the body at the position of state (its tip and axis) on ray `index` of
// block, at (c1, c2), with material of n ends (the ray's own, or their copy), which it meets.
#if defined(__GNUC__)
__attribute__((cold, noinline))
#endif
void
NoteBodyContact(const DexelSweepState* state, const DexelDirectionBlock* block, int index, double c1, double c2,
                double t0, double t1, const double* material, int n);
// The same for a ray's candidate list (count ends, at most kMaxCandidateEnds): candidates that overlap
// are one stretch of the body, and those shorter than minChord cut nothing.
void NoteBodyContactOfList(const DexelSweepState* state, const DexelDirectionBlock* block, int index, double c1,
                           double c2, const double* ends, int count, double minChord, const double* material, int n);

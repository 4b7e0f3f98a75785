// The chords of one cylinder on the tool axis for up to sixteen rays of a row at once (the rays a
// general tool's queue prepares together): from the rays' quadratics for a tilted axis, or at the
// rays' one height for an axis across them; four rays at a time where the processor allows it, each
// ray getting the very values of the one-ray routines.
#pragma once
#include "simulation/kernel/cut_ray_intersections.h"

constexpr int kQueuedRays = 16;  // the most rays a general tool's queue holds

// Which of a queue's rays (bit i for ray i) meet a cylinder, and for which the quadratic does not
// decide (then the one-ray routine does).
struct ChordBits {
    unsigned met, open;
};

// The quadratics of a queue's rays (SetUpToolFrameRay's w, C, disc0 and scale per lane) and what the
// rays of the row share (the tip's coordinate along them, 1 / A and 1 / n[2]).
struct FrameLanes {
    static const int kRays = kQueuedRays;
    double w[kRays], C[kRays], disc0[kRays], scale[kRays];
    double T2, invA, invNz;
};

// The lanes' quadratics (as SetUpToolFrameRayOnAxis finds them for rays 0 .. lanes - 1 of a row at
// cross coordinates c1[i] and c2 about tip T on the axis values k) with the row's shared values.
void SetUpFrameLanes(const ToolFrameAxis& k, const double T[3], const double n[3], const double* c1, double c2,
                     int lanes, FrameLanes* f);
// The chords of one cylinder on the axis for rays 0 .. count - 1 of a row from their quadratics,
// the arithmetic of AxisCylinderChordWithTerms lane by lane: bit i of met set where ray i meets the
// cylinder, with the ends in low[i] and high[i], bit i of open where the quadratic does not decide.
// len: each ray's length (capped), or null for lenAll.
ChordBits AxisCylinderChords(const FrameLanes& f, int count, const AxisCylinderTerms& terms, const double* len,
                             double lenAll, bool capped, double* low, double* high);
// The chords of one cylinder (base B, radius R) of an axis across the rays (n[2] = 0) for rays
// 0 .. count - 1 of a row at cross coordinates c1[i] and c2, as AxisCylinderChord finds them (by
// CylinderChordAcrossAxis): bit i of the result set where ray i meets the cylinder, with the ends
// in low[i] and high[i]. len: each ray's length (capped), or null for lenAll.
unsigned CylinderChordsAcrossAxis(const double* c1, double c2, int count, const double B[3], const double n[3],
                                  double R, const double* len, double lenAll, bool capped, double* low, double* high);
// With oneByOne the kernel finds the cylinder chords of the rays a general tool's row prepares
// together one ray after the other even where it could four at a time (whose results must be the
// same). For tests.
void SetCutChordsOneByOneForTest(bool oneByOne);

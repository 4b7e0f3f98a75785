// One tool position in the work's frame as the kernel cuts it: the tip and unit axis, the tool-axis
// plane values and the points on the axis that the sweeps are handed, the node ranges of the rays
// the tool can reach (stored in the three blocks' sweep states), and the blocks' results.
#pragma once
#include "simulation/kernel/cutting.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/work_model.h"

// The three direction blocks the kernel cuts, in family order X, Y, Z.
inline DexelDirectionBlock* const kCutBlocks[3] = {&g_DexelDirectionX, &g_DexelDirectionY, &g_DexelDirectionZ};

// One tool position in the work frame, with the values handed to the sweeps. Written on the thread
// that cuts, before the sweeps.
struct CutFrame {
    double tip[3];
    double axis[3];  // unit, tip towards holder
    // n (0..2), -(n . tip), |n|, h x |n|, (6 unused), |n|^2, section length, base radius, top radius
    // (the section values in 8 .. 10 while sections are stamped).
    double toolAxisPlane[11];
    // corner-centre, corner-base, side-start, side-end, shank-base (a section's base in point 0
    // while sections are stamped).
    double cutPoints[5][3];
};

// Publishes the direction blocks when they describe another work or level, and hangs the sweep
// states on them.
void AttachSweepStates(WorkModel* work);
// The work-frame tip and axis, the axis plane and the points along the axis of the current tool at
// tip / axis (machine coordinates) into frame, and the points into every block's sweep state.
void PreparePosition(WorkModel* work, const double tip[3], const double axis[3], CutFrame* frame);
// The same with the points into states[0 .. 2] (in the order of kCutBlocks) instead: reads only the
// work, the current tool and the blocks' axes, so that threads may prepare positions side by side.
void PreparePosition(const WorkModel* work, const double tip[3], const double axis[3], CutFrame* frame,
                     DexelSweepState* const states[3]);
// The bounding radius of the current tool's body.
double ComputeBoundRadius();
// The lowest height above the tip that the body reaches (below 0 only for odd hollow corners).
double LowestBodyHeight(const CutFrame& frame);

// Ranges of the tool column around reference point q (work frame) with bounding radius v; the
// side toward the tip also covers the tip, so a tool whose tip lies farther than v below the
// reference point is still reached. Returns 0 when an axis misses the grid.
int ComputeColumnRanges(const WorkModel* work, const CutFrame& frame, const double q[3], double v, double L1);
int ComputeColumnRanges(const WorkModel* work, const CutFrame& frame, const double q[3], double v, double L1,
                        DexelSweepState* const states[3]);
// Narrows the stored ranges to the rays that the tool body can reach inside the grid (the body lies
// in the cylinder of radius `reach` around the axis from height lowest upward). An empty result
// leaves every range empty (low above high).
void NarrowRangesToGrid(const WorkModel* work, const CutFrame& frame, double reach, double lowest);
void NarrowRangesToGrid(const WorkModel* work, const CutFrame& frame, double reach, double lowest,
                        DexelSweepState* const states[3]);
// Ranges of a section of length s from base b with bounding radius v.
int ComputeSectionRanges(const WorkModel* work, const CutFrame& frame, const double b[3], double v, double s);

// The point tip + axis x height.
void PointAtHeight(const CutFrame& frame, double height, double out[3]);
// Sets a base point (section base or tip) into the frame's point 0 and every block.
void SetBasePoint(CutFrame* frame, const double point[3]);

// Zeroes the three blocks' removed volumes and ends.
void ClearBlockResults();
// Whether some block removed volume.
bool AnyBlockVolume();
// The blend of the three blocks' volumes (BlendThreeValues).
double BlendBlocks();
// Marks the current machining step as one that removed material.
void SetStepMark();

// The sweeps of the tool body through the three ray families: the rows the positions reach, dealt
// out in runs to the cutting threads (row_sweeps.h cuts one row), with the results every thread count
// gives alike.
#pragma once
#include <cstdint>

#include "simulation/kernel/cutting.h"
#include "work_model/dexel/direction_blocks.h"

// Cuts the tool body (every type but the STL body) from the rays of the three blocks' ranges on up
// to `threads` threads (disjoint runs of rows; the caller's thread takes part). Each block's
// removedVolume and removedEndCount grow by the sums of its rows taken in row order, the changed
// display blocks are marked and the LENGTH and CHIP results merged into g_CheckFlags and
// g_ToolMeasure, so that every result is the same for any number of threads.
void SweepToolThroughDexelGrid(DexelDirectionBlock* const blocks[3], int threads);
// The tool-axis plane values (n, -(n . tip), |n|, h x |n|, unused, |n|^2, section length, base and
// top radius) and the points on the axis (corner-centre, corner-base, side-start, side-end,
// shank-base; a section's base in point 0) of the position that the sweeps and section stamps run
// on the calling thread cut next.
void SetCutPositionValues(const double toolAxisPlane[11], const double cutPoints[5][3]);
// One tool position of a run of positions cut together: the families' sweep states (ranges,
// points, results) and the working values of the position.
struct SweepPosition {
    DexelSweepState states[3];  // in the order of the blocks
    double toolAxisPlane[11];
    double cutPoints[5][3];
    uint8_t colour[2];  // the colour and line tag of its new ends
    int32_t lineTag[2];
};
// A table of the positions of a sweep, per family side by side, kept by whoever prepared them (so
// that the sweep reads and writes a few lines per family instead of every position's states). What
// the sweep takes, per family, per position j: the first and last row it reaches in rows[f][2j] and
// rows[f][2j + 1] (INT32_MAX and INT32_MIN when it reaches no ray of the family) and the rays it
// reaches in each of them in widths[f][j]. What it gives: the removed volume and ends in
// volumes[f][j] and endCounts[f][j].
struct SweepPositionTable {
    const int32_t* rows[3];
    const int32_t* widths[3];
    double* volumes[3];
    int32_t* endCounts[3];
};
// The entries of a sweep state's ranges in a SweepPositionTable; returns the rays in the ranges.
int64_t DescribeSweepStateRows(const DexelSweepState* state, int32_t rows[2], int32_t* width);
// Cuts the tool body at positions[0 .. count-1] in their order as if each were swept alone: every
// ray is cut by one thread, which applies the positions to it one after the other. Each position's
// states gain their removedVolume and removedEndCount as the sweep of that position alone gives
// them; the marks and the LENGTH and CHIP results of all positions are merged at the end. The
// blocks' own sweep states are not used. With a table (its entries those of the positions), the
// positions' ranges are taken from it and their results go there, summed from zero; the states'
// results are left alone.
void SweepToolThroughDexelGridAtPositions(DexelDirectionBlock* const blocks[3], SweepPosition* positions, int count,
                                          int threads, const SweepPositionTable* table = nullptr);
// The rays in a sweep state's ranges (0 when empty).
int64_t CountSweepStateRays(const DexelSweepState* state);
// Releases the working arrays of the threads that cut (made again by the next sweep) and the
// summaries of the rays.
void ReleaseCutScratches();

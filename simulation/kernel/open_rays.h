// The rays a position of a pass may change: each family's ranges narrowed, before the cut, to the box
// of the rays whose material the position's body may reach. A ray is left out only where the tests
// the sweeps pass rays over with (the summaries first, the ray's own ends where they leave it open)
// show that the body removes nothing from it; a pass over material already cut so keeps few rays of
// each position, or none.
#pragma once
#include <cstdint>

#include "simulation/kernel/cutting.h"
#include "simulation/kernel/tool_shape.h"

// What the narrowing reads of the tool, the grid and the summaries: found once for a pass on the
// calling thread, read by the threads that prepare its positions.
struct OpenRayTests {
    bool active;          // the body is bounded (above its tip plane, within its reach of the axis)
    bool ball;            // a ball: below its upper parts' base only its sphere
    bool hasShank;        // the shank may reach beyond the sphere beside it
    bool fourLanes;       // the rays are tested four at a time
    uint64_t round;       // the preparation these tests serve (the stretches threads find keep to it)
    bool keep;            // the workers keep the stretches they find (passes over material already cut)
    double sphereRadius;  // the ball's sphere: the bound radius
    double outsideReach;  // the squared reach beyond which a ray along the axis is passed over
    double paddedSphere;  // the sphere and the reach with the sweeps' padding
    double paddedReach;
    double cornerCentreHeight;  // the base of a ball's column
    const float* tops;          // the Z-rays' top summary (null: none)
    const int32_t* topCounts;   // the counts it describes
    const float* gaps[2];       // the X- and Y-rays' known empty stretches (null: none)
    const int32_t* gapCounts[2];
};

// The tests for the current tool with bound radius v and the summaries hung on the blocks; inactive
// for a body the sweeps do not bound (a T-slot cutter, a radius mill, a hollow corner).
OpenRayTests FindOpenRayTests(const ToolShape& tool, double v);

// Narrows states[f] (the ranges of the families of kCutBlocks at one prepared position) to the rows
// of the rays its body may change: the rays of a family along the axis (the tool pointing up them)
// or across it; a family the axis crosses obliquely keeps its ranges. A family whose rays all keep
// their material is left with empty ranges. Reads the blocks' rays and the summaries only, so that
// positions may be narrowed side by side while nothing cuts; the stretches without material it finds
// on the X- and Y-rays are kept for the worker's next positions (worker: its index in the round).
void NarrowRangesToOpenRays(const OpenRayTests& tests, int worker, DexelSweepState* const states[3]);
// What the last preparation left: of its positions that reach the grid, how many were narrowed to no
// ray. Where most were (a pass over material already cut), the next preparation's workers keep the
// stretches they find; a pass over new material has few positions to gain from them.
void NoteNarrowedPositions(int reaching, int narrowedToNothing);
// Room for the stretches the workers of a round keep (on the calling thread, before the round; without
// the memory they keep none), and its release.
void HoldOpenRayWindows(int workers);
void ReleaseOpenRayWindows();

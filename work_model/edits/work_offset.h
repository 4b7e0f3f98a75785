// The work offset: the whole work grown by a ball, a vertical segment or a horizontal disc, or shrunk
// by a ball, computed into a second work pass by pass. A pass reads the rays of one family of the
// source and writes what the shape makes of them into the rays of one family of the result; fill
// passes complete the families a shape leaves incomplete, and the merge of model_copy.h closes the
// gaps no crossing ray can see. The shrink passes and the ball passes also build the offset model of
// the difference painting (difference_offset_model.h).
//
// Every result ray a pass writes is gathered whole: the pass reads it once, unites (or subtracts) in
// the order of the source rays every chord the shape gives it, and stores it once, with attribute 0
// and value 0 on all its ends. The union and subtraction are exact, so the result is the one a store
// per chord would give.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui/ui_types.h"
#include "work_model/work_model.h"

// The shape of a growing offset (shrinking is always by a ball).
enum OffsetDirection {
    OFFSET_NORMAL = 1,   // ball: every point of the work becomes a ball of the distance's radius
    OFFSET_Z = 2,        // vertical segment: the work is stretched up and down along Z
    OFFSET_HORIZON = 3,  // horizontal disc: the work is widened in X and Y only
};

// Results of the offset other than 1. The work is unchanged after each of them.
enum {
    WORK_OFFSET_NO_WORK = -201,       // the work has no arrays
    WORK_OFFSET_TOO_LARGE = -202,     // the widened grid does not fit the work model's limits or memory
    WORK_OFFSET_NO_MEMORY = -203,     // the result (or a long ray's separate arrays) could not be allocated
    WORK_OFFSET_RAY_TOO_LONG = -204,  // a result ray would hold more than DEXEL_MAX_ENDS ends
};

extern int g_OffsetDirection;          // direction last chosen in the offset dialog (1 at start; UI thread)
extern WorkModel g_OffsetResultModel;  // the record the offset builds its result in; empty between offsets

// One family of a model as the passes see it: its rays (ray a + b * nodesA) and its three axes in the
// family's own order: first cross axis a, second cross axis b, own axis w (Z-rays X, Y, Z; X-rays
// Y, Z, X; Y-rays Z, X, Y).
struct OffsetRays {
    const DexelFamily* family;  // its arrays are written through when it is a result
    int nodesA, nodesB, nodesW;
    const double* coordinatesA;
    const double* coordinatesB;
    const double* coordinatesW;
};
// The family of model whose rays run along rayAxis (0 X, 1 Y, 2 Z).
void DescribeOffsetRays(const WorkModel* model, int rayAxis, OffsetRays* rays);

// What a growing crossing pass needs of each source ray: per interval the lowest and highest result
// node along the source rays' axis that its chords can reach, and per ray the lowest and highest of
// those, so that a result ray passes over the source rays that cannot reach it.
struct OffsetSourceReach {
    const DexelFamily* family;      // the source family it was built for (null: none)
    const double* nodeCoordinates;  // the result's node coordinates along the source rays' axis
    std::vector<int64_t> first;     // per source ray and one more: index of its first interval
    std::vector<int32_t> items;     // two per interval: lowest, highest node
    std::vector<int32_t> rays;      // two per source ray: lowest, highest node of its intervals
};

// A chord a shrinking crossing pass subtracts, kept until the chords are applied ray by ray.
struct OffsetChord {
    int32_t ray;  // result ray
    double low, high;
};

// The working state of one offset's passes (UI thread).
struct OffsetPasses {
    double pitch;
    double distance;
    double r;         // |distance|
    int e;            // ceil(r / pitch): the reach in cells
    int f;            // trunc(r / pitch): the layers the vertical segment copies
    int shift;        // a source node n is result node n + shift (e into the widened grid, else 0)
    int clampEnds;    // 1: after each union the ray's first and last ends stay within its axis's first
                      // and last node coordinates -/+ 0.1 (the offset model of the difference painting)
    int result;       // 1, or WORK_OFFSET_RAY_TOO_LONG or WORK_OFFSET_NO_MEMORY once a pass failed
    uint64_t chords;  // chords united or subtracted so far
    // The result ray being gathered.
    int rayIndex;
    int rayLoaded;
    int rayTouched;
    int rayCount;
    double clampLow, clampHigh;
    std::vector<double> ray;  // DEXEL_MAX_ENDS + 2 ends
    // Progress of the pass: the source family's rays, spread over the result rows.
    int64_t progressTotal;
    int64_t progressDone;
    OffsetSourceReach reach;  // kept from a crossing pass to the next one of the same source family
    // The chords of a shrinking crossing pass, in the source order, and the same sorted by result ray
    // (few chords reach a result ray there, so they are gathered from the source's side).
    std::vector<OffsetChord> pendingChords;
    std::vector<OffsetChord> sortedChords;
    std::vector<int32_t> chordRays;
};
// Readies passes of an offset by distance (e cells) whose result grid is shifted by shift nodes.
void BeginOffsetPasses(OffsetPasses* passes, double pitch, int e, double distance, int shift);

// The passes. Each takes the source family, the result family and the working state; pairing A writes
// the source's own family, B the family along the source's first cross axis, C the family along its
// second. Growing passes unite, shrinking passes subtract; the node ranges are clamped to the result.
void OffsetGrowNormalKernelA(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);
void OffsetGrowNormalKernelB(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);
void OffsetGrowNormalKernelC(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);
void OffsetGrowZKernelA(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);           // Z to Z
void OffsetGrowZKernelB(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);           // Y to Y
void OffsetGrowZKernelC(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);           // X to X
void OffsetGrowHorizontalKernelA(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);  // Z to Z
void OffsetGrowHorizontalKernelB(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);  // Z to X
void OffsetGrowHorizontalKernelC(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);  // Z to Y
void OffsetGrowHorizontalKernelD(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);  // X to X
void OffsetGrowHorizontalKernelE(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);  // X to Y
void OffsetGrowHorizontalKernelF(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);  // Y to Y
void OffsetGrowHorizontalKernelG(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);  // Y to X
void OffsetShrinkKernelA(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);
void OffsetShrinkKernelB(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);
void OffsetShrinkKernelC(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);

// The ball passes for source families Z, Y, X in that order, each into its own family, then the
// family along its first cross axis, then the one along its second: the growing passes when
// passes->distance is above 0, the shrinking ones otherwise. Stops after the pass that failed.
typedef void (*OffsetKernel)(const OffsetRays*, const OffsetRays*, OffsetPasses*);
void RunBallPasses(const WorkModel* source, WorkModel* result, OffsetPasses* passes, const OffsetKernel grow[3]);

// Computes the offset of source into result, which the caller has prepared: its grid wider by e
// nodes on every side when growing (the same grid when shrinking), source copied into it
// (CopyModelWithMargin), arrays allocated. direction applies to growing only (any value but
// OFFSET_NORMAL and OFFSET_Z grows by the disc). Returns 1, or WORK_OFFSET_RAY_TOO_LONG or
// WORK_OFFSET_NO_MEMORY (the result is then incomplete). chordsOut (may be null) receives the chords
// written.
int OffsetWorkModel(const WorkModel* source, int e, int direction, double distance, WorkModel* result,
                    uint64_t* chordsOut = nullptr);

// The offset command on the current work, less its dialog and display: builds the result in
// g_OffsetResultModel (one undo level; grid wider by e = ceil(|distance| / pitch) nodes per side when
// growing), replaces the work with it through DestroyWorkModel (the cutting threads let go of the old
// work), publishes the direction blocks and marks every display block changed. Its corners become the
// whole grid box. A distance of 0 does nothing. Returns 1, or a WORK_OFFSET_* code after a message
// box owned by owner; the work is then unchanged. The shell prepares the work for cutting again and
// rebuilds the view.
int ApplyWorkOffset(WindowHandle owner, WorkModel* work, double distance, int direction);

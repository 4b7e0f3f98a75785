// One ray's cut: its context (block, thread, coordinates, weights), the colours of the ends a cut
// makes, the in-place moves of the ends that most cuts make, and the general subtraction of a
// ray's candidate intervals with the volume terms, marks and checks of the removed pieces.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/interpreter_state.h"
#include "simulation/kernel/block_marks.h"
#include "simulation/kernel/contact_depth.h"
#include "simulation/kernel/cut_checks.h"
#include "simulation/kernel/cut_ray_intersections.h"
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_material.h"
#include "simulation/kernel/ray_summaries.h"
#include "simulation/kernel/sweep_scratch.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/dexel/direction_blocks.h"

// A body interval shorter than this removes nothing: a ray that only touches the tool would
// otherwise be split by a gap of rounding size at every position that touches it.
constexpr double kMinChord = 1e-6;

// Makes room in a full list of volume terms (twice its capacity); false, with the list as it was and
// the cut's failure noted (NoteCutOutOfMemory), when no memory can be had. Out of line: lists grow
// rarely.
bool GrowVolumeTerms(std::vector<double>* terms);

// Adds a removed volume to a list of volume terms. It never throws, so that a ray edited in place is
// never left half edited: a term that finds no memory is dropped (the run then stops on the failure).
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
AddVolumeTerm(std::vector<double>* terms, double term)
{
    if (__builtin_expect(terms->size() == terms->capacity(), 0) && !GrowVolumeTerms(terms)) return;
    terms->push_back(term);
}

// One ray being cut.
struct RayContext {
    DexelDirectionBlock* block;
    DexelSweepState* state;
    CutScratch* scratch;               // of the thread that cuts the ray
    double* volume;                    // where a section stamp adds its removed volume
    std::vector<double>* volumeTerms;  // where the body sweep lists its removed volumes
    int* endCount;                     // where the removed ends are counted
    int i1, i2;                        // node indices along the cross axes
    int index;                         // ray index in the family
    double c1, c2;                     // cross coordinates
    double area;                       // area weight
    double plane;                      // n . (ray point at t = 0) - n . tip: the tip plane's value along the ray
    float* top;                        // the ray's entry in the top summary (null: none)
    const ToolFrameAxis* frameAxis;    // the axis values of the ray's row (null: found per ray)
};

inline void SetUpRay(RayContext* ray, DexelDirectionBlock* block, int i1, int i2, CutScratch* scratch, double* volume,
                     std::vector<double>* volumeTerms, int* endCount)
{
    ray->block = block;
    ray->state = block->sweep;
    ray->scratch = scratch;
    ray->volume = volume;
    ray->volumeTerms = volumeTerms;
    ray->endCount = endCount;
    ray->i1 = i1;
    ray->i2 = i2;
    ray->index = i1 + i2 * block->crossNodeCount1;
    ray->c1 = block->crossCoordinates1[i1];
    ray->c2 = block->crossCoordinates2[i2];
    double area = block->pitch * block->pitch;
    if (i1 == 0 || i1 == block->crossCellCount1) area *= 0.5;
    if (i2 == 0 || i2 == block->crossCellCount2) area *= 0.5;
    ray->area = area;
    ray->plane = t_ToolAxisPlane[block->crossAxis1] * ray->c1 + t_ToolAxisPlane[block->crossAxis2] * ray->c2 +
                 t_ToolAxisPlane[3];
    ray->top = block->counts == g_RaySummaries.topCounts ? g_RaySummaries.tops + ray->index : nullptr;
    ray->frameAxis = nullptr;
}

// SetUpRay's values that every ray of a row shares.
struct RowRayValues {
    int indexBase;                    // index of the row's ray 0
    double area;                      // the area weight before the halving at the row's own ends
    double plane1, plane2c2, plane3;  // the tip plane's terms: plane1 c1 + plane2c2 + plane3
    float* tops;                      // the row's entries in the top summary (null: none)
};

inline RowRayValues GetRowRayValues(const DexelDirectionBlock* block, int i2)
{
    RowRayValues row;
    row.indexBase = i2 * block->crossNodeCount1;
    // Halving is exact, so halving for the row first gives SetUpRay's value.
    row.area = block->pitch * block->pitch;
    if (i2 == 0 || i2 == block->crossCellCount2) row.area *= 0.5;
    row.plane1 = t_ToolAxisPlane[block->crossAxis1];
    row.plane2c2 = t_ToolAxisPlane[block->crossAxis2] * block->crossCoordinates2[i2];
    row.plane3 = t_ToolAxisPlane[3];
    row.tops = block->counts == g_RaySummaries.topCounts ? g_RaySummaries.tops + row.indexBase : nullptr;
    return row;
}

// The end slots of row i2: neither they nor the capacity move while the row is cut (a ray that
// outgrows its slots keeps its ends elsewhere and the address of them in its slots).
inline const double* RowEndSlots(const DexelDirectionBlock* block, int i2)
{
    return block->ends + size_t(i2) * size_t(block->crossNodeCount1) * size_t(block->capacity);
}

// The ends of ray i1 of block's row whose end slots start at rowEnds, as GetDexelEndsForReading
// finds them from the ray's count (pair: the list of an inline compact ray).
inline const double* RayEndsOfRow(const DexelDirectionBlock* block, const double* rowEnds, int capacity, int count,
                                  int i1, double pair[2])
{
    const double* slots = rowEnds + size_t(i1) * size_t(capacity);
    if (count <= capacity) return slots;
    if (IsDexelCompactCapacity(capacity)) {
        if (DexelSlotHoldsBlock(slots)) return GetDexelCompactBlock(slots);
        pair[0] = GetDexelCompactBottom(block->ends);
        pair[1] = *slots;
        return pair;
    }
    return ReadDexelSlotsAddress<const double>(slots);
}

// The ends of ray d (n ends) for the cutting loops: in its slots, its block, or for an inline compact
// ray a copy in the thread's scratch. The rays in a block or a separate array go out of line.
double* GetRayEndsBeyondSlots(DexelDirectionBlock* b, int capacity, int d, CutScratch* scratch);
inline double* GetRayEndsForCut(DexelDirectionBlock* b, int capacity, int d, int n, CutScratch* scratch)
{
    if (n <= capacity) return b->ends + size_t(d) * size_t(capacity);
    // Most rays of a compact family hold their top alone: their copy is made here, without a call.
    if (IsDexelCompactCapacity(capacity) && !DexelSlotHoldsBlock(b->ends + d)) {
        scratch->compactEnds[0] = GetDexelCompactBottom(b->ends);
        scratch->compactEnds[1] = b->ends[d];
        return scratch->compactEnds;
    }
    return GetRayEndsBeyondSlots(b, capacity, d, scratch);
}

// StoreCompactRayTop of a top that cannot stay inline: the ray takes a block (a ray whose block cannot
// be obtained keeps its old list and the thread counts it).
void StoreCompactRayTopInBlock(DexelDirectionBlock* b, CutScratch* scratch, int d, double top, uint8_t attribute,
                               int32_t value);
// Writes back the top end of an inline compact ray that a cut moved in its two-entry copy (the
// bottom kept): in its slots.
inline void StoreCompactRayTop(DexelDirectionBlock* b, CutScratch* scratch, int d, double top, uint8_t attribute,
                               int32_t value)
{
    if (!CanDexelTopStayInline(top)) {
        StoreCompactRayTopInBlock(b, scratch, d, top, attribute, value);
        return;
    }
    b->ends[d] = top;
    b->attributes[d] = attribute;
    b->values[d] = value;
}
// Stores the two-entry copy of an inline compact ray whose bottom a cut moved (it takes a block);
// a ray whose block cannot be obtained keeps its old list and the thread counts it.
void StoreCompactRayCopy(const RayContext& ray, const double ends[2], const uint8_t attributes[2],
                         const int32_t values[2]);

// SetUpRay for ray i1 of a ray already set up for a ray of the same row: only the values that
// differ from ray to ray, found as SetUpRay finds them.
inline void SetUpRayOfRow(RayContext* ray, const RowRayValues& row, const DexelDirectionBlock* block, int i1)
{
    ray->i1 = i1;
    ray->index = row.indexBase + i1;
    ray->c1 = block->crossCoordinates1[i1];
    double area = row.area;
    if (i1 == 0 || i1 == block->crossCellCount1) area *= 0.5;
    ray->area = area;
    ray->plane = row.plane1 * ray->c1 + row.plane2c2 + row.plane3;
    ray->top = row.tops ? row.tops + i1 : nullptr;
}

// The ray's quadratic about tip T where the axis n serves it (SetUpToolFrameRayIfTilted), else
// nullptr; from the row's axis values where the sweep found them.
inline const ToolFrameRay* SetUpRayFrame(const RayContext& ray, const double T[3], const double n[3],
                                         ToolFrameRay* frame)
{
    if (!ray.frameAxis) return SetUpToolFrameRayIfTilted(T, n, ray.c1, ray.c2, frame);
    if (!ray.frameAxis->usable) return nullptr;
    SetUpToolFrameRayOnAxis(*ray.frameAxis, T, n, ray.c1, ray.c2, frame);
    return frame;
}

// The colour pair of one candidate of the tool body (feed-move rule, paint bits) on the ray of
// block b at (c1, c2) whose tip plane value is plane.
inline void ChooseBodyColourOnRay(const DexelDirectionBlock* b, double plane, double c1, double c2, double t0,
                                  double t1, bool verticalSingle, uint8_t colour[2])
{
    colour[0] = t_CutColour[0];
    colour[1] = t_CutColour[1];
    if (g_HeldCutContext.motionKind <= 0) return;
    colour[0] = colour[1] = g_HeldCutContext.toolPen;
    if (!g_HeldCutContext.cycleRapidInHole) TestPointsAgainstPlaneBand(b->rayAxis, plane, t0, t1, colour);
    if (verticalSingle) TestPointsAgainstCylinder(b->crossAxis1, b->crossAxis2, b->rayAxis, c1, c2, t0, t1, colour);
}

inline void ChooseBodyColour(const RayContext& ray, double t0, double t1, bool verticalSingle, uint8_t colour[2])
{
    ChooseBodyColourOnRay(ray.block, ray.plane, ray.c1, ray.c2, t0, t1, verticalSingle, colour);
}

// The settings every in-place cut of a ray reads, read once for a run of rays: read where they are
// used, they are loaded again after each store into a ray's attributes (which may alias them).
struct BodyCutConstants {
    uint8_t cutColour[2];
    uint8_t penAttribute;
    bool feed;      // feed-move colouring
    bool bandTest;  // the height band sets bit 0 of the colour
    bool heightCheck, chipCheck;
    int32_t lineTag[2];
    double band;
    double heightFactor;  // the tip plane's factor along the rays (of one ray axis)
};

// The settings for rays along rayAxis.
inline void ReadBodyCutConstants(int rayAxis, BodyCutConstants* c)
{
    c->cutColour[0] = t_CutColour[0];
    c->cutColour[1] = t_CutColour[1];
    c->penAttribute = g_HeldCutContext.toolPen;
    c->feed = g_HeldCutContext.motionKind > 0;
    c->bandTest = !g_HeldCutContext.cycleRapidInHole;
    c->heightCheck = CutLengthCheck() > 0;
    c->chipCheck = g_HeldCutContext.chipWidthCheck > 0;
    c->lineTag[0] = t_CutLineTag[0];
    c->lineTag[1] = t_CutLineTag[1];
    c->band = t_ToolAxisPlane[5];
    c->heightFactor = t_ToolAxisPlane[rayAxis];
}

// The colour ChooseBodyColour gives end side (0: an exit at t, 1: an entry at t) of a candidate of
// a tool that is not vertical single, with the settings read before.
inline uint8_t ChooseBodyEndColourWith(const BodyCutConstants& c, const RayContext& ray, double t, int side)
{
    if (!c.feed) return c.cutColour[side];
    uint8_t colour = c.penAttribute;
    // HeightAboveTip with the factor read before.
    if (c.bandTest && std::fabs(c.heightFactor * t + ray.plane) > c.band) colour |= 1;
    return colour;
}

// Where one ray is edited: its own slots or separate arrays when the growth fits them, else the
// scratch copy.
struct RayEdit {
    double* ends;
    uint8_t* attributes;
    int32_t* values;
    int count;
    int oldCount;
    bool inPlace;
    bool changed;
};

// Opens ray's list for an edit that may add `growth` ends: in place where they fit its storage, else
// in the thread's scratch copy.
void BeginRayEdit(const RayContext& ray, int growth, RayEdit* edit);
// Stores an edited list (only the count where it was edited in place), with the ray's top summary
// entry; a ray that would outgrow the most ends a ray may hold keeps its old list, and the thread
// counts it.
void FinishRayEdit(const RayContext& ray, RayEdit* edit);

// MarkRayBlocksAt for the ray.
inline void MarkRayBlocks(const RayContext& ray, const double* pieces, int pieceEnds)
{
    MarkRayBlocksAt(ray.block, ray.scratch, ray.i1, ray.i2, pieces, pieceEnds);
}

// Options of one body subtraction.
struct BodyCutOptions {
    bool verticalSingle;  // vertical tool whose candidates form one interval (paint and CHIP)
    bool lengthCheck;     // run the LENGTH check on removed pieces
};

// Counts, marks and checks the pieces a subtraction removed from ray (i1, i2) of block b at
// (c1, c2) with tip plane value plane, cut by the thread of scratch.
inline void NoteRemovedPiecesAt(DexelDirectionBlock* b, CutScratch* scratch, int* endCount, int i1, int i2, double c1,
                                double c2, double plane, BodyCutOptions options, const double* pieces, int pieceEnds,
                                bool heightCheck, bool chipCheck)
{
    *endCount += pieceEnds;
    MarkRayBlocksAt(b, scratch, i1, i2, pieces, pieceEnds);
    if (options.lengthCheck && heightCheck) CheckAxialDepth(b->rayAxis, plane, pieces, pieceEnds, &scratch->checks);
    if (options.verticalSingle && chipCheck)
        CheckRadialEngagement(b->crossAxis1, b->crossAxis2, b->rayAxis, c1, c2, pieces, pieceEnds, &scratch->checks);
}

inline void NoteRemovedPieces(const RayContext& ray, BodyCutOptions options, const double* pieces, int pieceEnds)
{
    NoteRemovedPiecesAt(ray.block, ray.scratch, ray.endCount, ray.i1, ray.i2, ray.c1, ray.c2, ray.plane, options,
                        pieces, pieceEnds, CutLengthCheck() > 0, g_HeldCutContext.chipWidthCheck > 0);
}

// NoteRemovedPieces with the check switches read before.
inline void NoteRemovedPiecesWith(const BodyCutConstants& c, const RayContext& ray, BodyCutOptions options,
                                  const double* pieces, int pieceEnds)
{
    NoteRemovedPiecesAt(ray.block, ray.scratch, ray.endCount, ray.i1, ray.i2, ray.c1, ray.c2, ray.plane, options,
                        pieces, pieceEnds, c.heightCheck, c.chipCheck);
}

// Moves in place the ends a candidate [t0, t1] covers in the ray's material of n ends, where k is
// its first interval whose exit lies above t0: both ends of a gap it widens on both sides, or the
// one exit or entry it covers. Records the pieces, their volume terms (area per unit length) and
// the ray's top summary entry (top, null: none) as the general subtraction does; returns the
// piece ends. Expanded in its callers: a call would pass most of its arguments on the stack.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline int
MoveCoveredEndsInPlace(double* material, uint8_t* attributes, int32_t* values, int n, int k, double t0, double t1,
                       bool coversGap, bool coversExit, const uint8_t colour[2], double area, float* top,
                       double* pieces, std::vector<double>* volumeTerms, const int32_t tag[2])
{
    const double entry = material[k], exit = material[k + 1];
    if (coversGap) {
        pieces[0] = t0;
        pieces[1] = exit;
        pieces[2] = material[k + 2];
        pieces[3] = t1;
        material[k + 1] = t0;
        attributes[k + 1] = colour[0];
        values[k + 1] = tag[0];
        material[k + 2] = t1;
        attributes[k + 2] = colour[1];
        values[k + 2] = tag[1];
        AddVolumeTerm(volumeTerms, (pieces[1] - pieces[0]) * area);
        AddVolumeTerm(volumeTerms, (pieces[3] - pieces[2]) * area);
        return 4;
    }
    const int side = coversExit ? 0 : 1;
    const int e = coversExit ? k + 1 : k;
    pieces[0] = coversExit ? t0 : entry;
    pieces[1] = coversExit ? exit : t1;
    const double volume = 0.0 + (pieces[1] - pieces[0]) * area;
    material[e] = coversExit ? t0 : t1;
    if (top && e == n - 1) *top = TopBound(t0);
    attributes[e] = colour[side];
    values[e] = tag[side];
    AddVolumeTerm(volumeTerms, volume);
    return 2;
}

// Where CutOneIntervalInPlaceOf finds the ray's entries: in its own slots, in separate arrays, or
// (an inline compact ray) in a two-entry copy it writes back.
enum class InPlaceRayForm { kSlots, kSeparate, kCompact };

// SubtractBodyIntervals of the one candidate [t0, t1] where it meets no material (0) or lies as
// the in-place end moves take it: most changed rays lose the part of one material interval beyond
// one of its ends (the tool moved on by a step). That end is moved where the ray lies, with the
// piece, volume and colour the general subtraction gives it; returns the piece ends. Returns -1,
// having changed nothing, where the general subtraction has to run. Expanded in its callers for a
// ray within its slots; the rays beyond them take CutRayBeyondSlotsInPlace.
template <InPlaceRayForm kForm>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline int
CutOneIntervalInPlaceOf(const RayContext& ray, double t0, double t1, BodyCutOptions options,
                        const BodyCutConstants* held)
{
    constexpr bool kCompact = kForm == InPlaceRayForm::kCompact;
    DexelDirectionBlock* b = ray.block;
    // An inline compact ray holds two ends.
    const int n = kCompact ? 2 : b->counts[ray.index];
    if (n == 0) return 0;
    double compactEnds[2];
    uint8_t compactAttributes[2];
    int32_t compactValues[2];
    double* material;
    if constexpr (kForm == InPlaceRayForm::kSlots) {
        material = b->ends + size_t(ray.index) * size_t(b->capacity);
    } else if constexpr (kForm == InPlaceRayForm::kSeparate) {
        material = GetDexelEndsPointer(ray.index, b->capacity, b->counts, b->ends);
    } else {
        compactEnds[0] = GetDexelCompactBottom(b->ends);
        compactEnds[1] = b->ends[ray.index];
        material = compactEnds;
    }
    // MaterialBetween with its search kept: the first interval whose exit lies above t0 meets the
    // candidate exactly when its entry lies below t1.
    if (!(t1 - t0 >= kMinChord)) return 0;
    const int k = FindFirstMaterialExitAbove(material, n, t0);
    if (!(k < n && material[k] < t1)) return 0;
    // The probe of a position that may only touch the material notes the contact and cuts nothing.
    if (__builtin_expect(ray.state->contactProbe, 0)) {
        NoteBodyContact(ray.state, ray.block, ray.index, ray.c1, ray.c2, t0, t1, material, n);
        return 0;
    }
    const double entry = material[k], exit = material[k + 1];
    const bool coversExit = entry < t0 && !(t1 < exit) && (k + 2 >= n || material[k + 2] > t1);
    const bool coversEntry = !(entry < t0) && t1 < exit;
    // The candidate covers the exit of one interval and the entry of the next (a gap the tool
    // widens on both sides): both ends are moved, each with its piece as the general subtraction
    // records it.
    const bool coversGap = entry < t0 && !(t1 < exit) && k + 2 < n && material[k + 2] < t1 && material[k + 3] > t1;
    if (!(coversGap || coversExit || coversEntry) || n > DEXEL_MAX_ENDS) return -1;
    // The settings of a run of rays where the caller read them, else read here before any store.
    BodyCutConstants read;
    if (!held) ReadBodyCutConstants(b->rayAxis, &read);
    const BodyCutConstants& c = held ? *held : read;
    // A trim stores the colour of the one end it moves: only that end's colour is chosen.
    uint8_t colour[2];
    if (coversGap || options.verticalSingle)
        ChooseBodyColour(ray, t0, t1, options.verticalSingle, colour);
    else if (coversExit)
        colour[0] = ChooseBodyEndColourWith(c, ray, t0, 0);
    else
        colour[1] = ChooseBodyEndColourWith(c, ray, t1, 1);
    uint8_t* attributes;
    int32_t* values;
    if constexpr (kForm == InPlaceRayForm::kSlots) {
        attributes = b->attributes + size_t(ray.index) * size_t(b->capacity);
        values = b->values + size_t(ray.index) * size_t(b->capacity);
    } else if constexpr (kForm == InPlaceRayForm::kSeparate) {
        attributes = GetDexelAttributesPointer(ray.index, b->capacity, b->counts, b->ends, b->attributes);
        values = GetDexelValuesPointer(ray.index, b->capacity, b->counts, b->ends, b->values);
    } else {
        compactAttributes[0] = 0;
        compactAttributes[1] = b->attributes[ray.index];
        compactValues[0] = 0;
        compactValues[1] = b->values[ray.index];
        attributes = compactAttributes;
        values = compactValues;
    }
    double* pieces = ray.scratch->pieces;
    const int pieceEnds = MoveCoveredEndsInPlace(material, attributes, values, n, k, t0, t1, coversGap, coversExit,
                                                 colour, ray.area, ray.top, pieces, ray.volumeTerms, c.lineTag);
    if constexpr (kCompact) {
        // Only an exit (the top) or an entry (the bottom) of the one interval moves.
        if (coversExit)
            StoreCompactRayTop(b, ray.scratch, ray.index, compactEnds[1], compactAttributes[1], compactValues[1]);
        else
            StoreCompactRayCopy(ray, compactEnds, compactAttributes, compactValues);
    }
    NoteRemovedPiecesWith(c, ray, options, pieces, pieceEnds);
    return pieceEnds;
}

// CutOneIntervalInPlace of a ray beyond its slots (separate arrays or an inline compact ray): out of
// line, so that the cut of the rays within their slots, nearly all of them, carries none of it.
int CutRayBeyondSlotsInPlace(const RayContext& ray, double t0, double t1, BodyCutOptions options,
                             const BodyCutConstants* held);

#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline int
CutOneIntervalInPlace(const RayContext& ray, double t0, double t1, BodyCutOptions options,
                      const BodyCutConstants* held = nullptr)
{
    const DexelDirectionBlock* b = ray.block;
    if (__builtin_expect(b->counts[ray.index] > b->capacity, 0))
        return CutRayBeyondSlotsInPlace(ray, t0, t1, options, held);
    return CutOneIntervalInPlaceOf<InPlaceRayForm::kSlots>(ray, t0, t1, options, held);
}

// Subtracts the list's intervals from the ray with the body's colour rules. Returns the removed
// piece ends in total.
int SubtractBodyIntervals(const RayContext& ray, const IntervalList& list, BodyCutOptions options);

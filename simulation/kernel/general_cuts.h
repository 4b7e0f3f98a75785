// The cuts of general tools (bull, general, taper ball, oval, sphere, scribing and outline with a
// corner radius of 0 or more): each ray's candidates are prepared, then kept in the row's queue so
// that the corner torus is solved for several rays at once, and cut in ray order when the queue is
// flushed. The rays of a row whose cylinders' chords can be found together wait in the queue
// unprepared and are prepared at once.
#pragma once
#include <new>

#include "simulation/kernel/chord_lanes.h"
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// The stretches of a ray on which the corner torus must be shown clear for it to leave the ray's cut
// unchanged: from the chord's start up to a margin past the last material before low, and from a
// margin before the first material after high up to the chord's end.
struct TorusStretches {
    int count;  // stretches to show clear, every one (0 to 2)
    double from[2], to[2];
};

// A ray of a general tool between its candidates and its cut: the hull of every solid but the
// corner torus and the shank, the column's and shank's chords, and whether the torus is still to
// be solved.
struct GeneralCut {
    RayContext ray;
    bool hull;  // [low, high] holds a chord
    double low, high;
    bool haveColumn, haveShank;
    double column[2], shank[2];
    bool torus;  // the torus is to be solved, unless the stretches below are shown clear of it
    TorusStretches torusStretches;
};

// The terms of a general tool's cylinders on the axis that every ray of one row shares at one
// position, for the rays whose quadratic comes from the row's axis values (axis).
struct GeneralCutTerms {
    const ToolFrameAxis* axis = nullptr;  // null: not found (the rays take the cylinders' own)
    AxisCylinderTerms bottom, column, shank, bound;
};

// The rays of a row that a general tool cuts, kept from their candidates to their cuts so that the
// corner torus is solved for several rays at once; the cuts are made in ray order as before.
struct GeneralCutQueue {
    static const int kRays = kQueuedRays, kTorusRays = 16;
    // Made as rays are queued, so that a row of another tool pays nothing for them.
    union {
        GeneralCut cuts[kRays];
    };
    int count = 0, torusCount = 0;
    int made = 0;            // the slots made for the row: their rays hold the row's shared values
    bool haveTerms = false;  // terms set up for the row
    GeneralCutTerms terms;
    // Rays of the row frame on a tool of bottom cylinder, column, shank and corner bound alone are
    // prepared together when the queue is flushed (queued: how many of the first rays wait for
    // that); the row flags they update are then those of the queue's row.
    bool together = false;
    int queued = 0;
    RowFlags* flags = nullptr;
    // The rays of a row across the axis (n[2] = 0) on such a tool are prepared together as well,
    // their chords by CylinderChordAcrossAxis; togetherAxis: the row's axis values of the rays
    // that wait (those of the row frame, or any where the rays lie across the axis).
    bool across = false;
    const ToolFrameAxis* togetherAxis = nullptr;
    GeneralCutQueue() {}
};

// Puts the ray's record in the queue's next slot. A slot made for the row already holds what every
// ray of the row shares, so only the values that differ from ray to ray are set. A slot made here
// takes the shared values one by one too: a copy of the whole record would read the values the
// caller has just stored for this ray in wider pieces than it stored them, which waits for the
// stores to reach the cache.
inline GeneralCut* TakeGeneralCutSlot(const RayContext& ray, GeneralCutQueue* queue)
{
    GeneralCut* cut = &queue->cuts[queue->count];
    RayContext* r = &cut->ray;
    if (queue->count >= queue->made) {
        new (cut) GeneralCut;
        r->block = ray.block;
        r->state = ray.state;
        r->scratch = ray.scratch;
        r->volume = ray.volume;
        r->volumeTerms = ray.volumeTerms;
        r->endCount = ray.endCount;
        r->i2 = ray.i2;
        r->c2 = ray.c2;
        r->frameAxis = ray.frameAxis;
        queue->made = queue->count + 1;
    }
    queue->count++;
    r->i1 = ray.i1;
    r->index = ray.index;
    r->c1 = ray.c1;
    r->area = ray.area;
    r->plane = ray.plane;
    r->top = ray.top;
    return cut;
}

// QueueGeneralCut for any ray (kept out of line: most rays take the short path in the sweep).
void QueueGeneralCutChecked(const ToolShape& tool, const RayContext& ray, RowFlags* flags, GeneralCutQueue* queue);
// Makes the queued cuts in order, with the torus hulls of the rays that need them found together:
// first the stretches that may spare rays the torus are tested together, then the torus is solved
// for the rays left.
void FlushGeneralCuts(const ToolShape& tool, GeneralCutQueue* queue);

// CutGeneral for a ray of the row whose queue this is: its cut is made when the queue is flushed.
// A ray prepared together with the rays queued before it (every queued ray waits for that, or
// none is queued) only has its record stored; where the row's terms are not set up yet, together
// is false. Expanded in the sweep: a call costs more than the stores.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
QueueGeneralCut(const ToolShape& tool, const RayContext& ray, RowFlags* flags, GeneralCutQueue* queue)
{
    if (queue->together && ray.frameAxis == queue->togetherAxis && queue->queued == queue->count) {
        TakeGeneralCutSlot(ray, queue);
        queue->queued = queue->count;
        queue->flags = flags;
        if (queue->count == kQueuedRays || queue->torusCount == GeneralCutQueue::kTorusRays)
            FlushGeneralCuts(tool, queue);
        return;
    }
    QueueGeneralCutChecked(tool, ray, flags, queue);
}

// The set-up of a row cut at a run of positions, shared by the rows across the axis
// (sweep_row_runs.cpp) and the Z-rows under a ball (sweep_z_row_runs.cpp): the run's lists grown to a
// row's members, a run position's values installed, the row's rays' states and its list of terms.
// Each file that cuts rows at runs includes it and keeps its own copy of these (the anonymous
// namespace), so that the compiler inlines them into that file's loops as before.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulation/kernel/sweep_row_runs.h"

namespace {

// Grows v to hold n entries. Each list is grown on its own, so that a list whose growth finds no
// memory (the task then ends) leaves the others to be grown by the next task as they need.
template <class T>
inline void HoldAtLeast(std::vector<T>* v, size_t n)
{
    if (v->size() < n) v->resize(n);
}

// Room for the values of a row's m members: as many as the most positions that reach one row of a
// task, not as many as reach the task.
inline void HoldMemberLists(AcrossRun* run, size_t m)
{
    HoldAtLeast(&run->reach, m);
    HoldAtLeast(&run->endCounts, m);
}

// The values every row of the family shares at run position r.
inline const AcrossPosition& RunValues(const AcrossRun& run, int r) { return run.values[run.indices[size_t(r)]]; }

// The calling thread's values of run position r (the tool-axis plane and points, colour, tag and
// index, and the family's state as block->sweep), as a sweep installs them before cutting it.
void InstallRunPosition(AcrossRun* run, DexelDirectionBlock* block, int r)
{
    if (run->installed == r) return;
    SweepPosition* position = run->positions[size_t(r)];
    SetCutPositionValues(position->toolAxisPlane, position->cutPoints);
    t_CutColour = position->colour;
    t_CutLineTag = position->lineTag;
    t_PositionIndex = run->indices[size_t(r)];
    block->sweep = &position->states[run->family];
    run->installed = r;
}

enum : uint8_t { kRayNotRead = 0, kRayRead = 1, kRayReadTooLong = 2 };

// The row being cut: its rays' states, indexed by the ray (the arrays offset by the reach's low).
struct RowRays {
    DexelDirectionBlock* block;
    CutScratch* scratch;
    int family, i2, rowBase, lastCell1;
    double rowArea;
    float* tops;  // the row's top summary entries (null: none)
    uint8_t* state;
    int32_t *interval, *count, *reader;
    int64_t *exitMember, *entryMember;
    double *below, *entry, *exit, *above;
};

// The row's rays low .. high with their states not read, their counts and ends asked for (each is
// read at its first chord, in ray order, and most were last cut a pass or more ago), and the row's
// values (tops: the family's top summary, null: none).
void PrepareRowRays(DexelDirectionBlock* block, int i2, CutScratch* scratch, int low, int high, float* tops,
                    AcrossRun* run, RowRays* r)
{
    const size_t rays = size_t(high - low) + 1;
    HoldAtLeast(&run->rayState, rays);
    HoldAtLeast(&run->interval, rays);
    HoldAtLeast(&run->reader, rays);
    HoldAtLeast(&run->count, rays);
    HoldAtLeast(&run->exitMember, rays);
    HoldAtLeast(&run->entryMember, rays);
    for (std::vector<double>* v : {&run->below, &run->entry, &run->exit, &run->above}) HoldAtLeast(v, rays);
    std::fill(run->rayState.begin(), run->rayState.begin() + std::ptrdiff_t(rays), kRayNotRead);
    const int rowBase = i2 * block->crossNodeCount1, capacity = block->capacity;
    for (int i1 = low; i1 <= high; i1++) {
        if (((rowBase + i1) & 15) == 0 || i1 == low) __builtin_prefetch(block->counts + rowBase + i1);
        __builtin_prefetch(block->ends + size_t(rowBase + i1) * size_t(capacity));
    }
    r->block = block;
    r->scratch = scratch;
    r->family = run->family;
    r->i2 = i2;
    r->rowBase = rowBase;
    r->lastCell1 = block->crossCellCount1;
    // The in-place cuts' weights: the pitch squared, halved on the grid's sides.
    r->rowArea = block->pitch * block->pitch;
    if (i2 == 0 || i2 == block->crossCellCount2) r->rowArea *= 0.5;
    r->tops = tops ? tops + rowBase : nullptr;
    r->state = run->rayState.data() - low;
    r->interval = run->interval.data() - low;
    r->reader = run->reader.data() - low;
    r->count = run->count.data() - low;
    r->exitMember = run->exitMember.data() - low;
    r->entryMember = run->entryMember.data() - low;
    r->below = run->below.data() - low;
    r->entry = run->entry.data() - low;
    r->exit = run->exit.data() - low;
    r->above = run->above.data() - low;
}

// Room for `count` terms in the row's list (its size is its room; run->termCount are in use).
inline double* MakeTermRoom(AcrossRun* run, size_t count)
{
    if (run->terms.size() < count) run->terms.resize(std::max(count, 2 * run->terms.size()));
    return run->terms.data();
}

// Appends the terms of the run's own cut (ownTerms) to the run's list of terms.
inline void AppendOwnTerms(AcrossRun* run)
{
    const size_t n = run->ownTerms.size();
    double* terms = MakeTermRoom(run, run->termCount + n);
    std::copy(run->ownTerms.begin(), run->ownTerms.end(), terms + run->termCount);
    run->termCount += n;
}

// The room for terms a member keeps beyond one a ray: four rays cut together store four terms and
// keep those of the rays that moved an end.
constexpr size_t kTermSlack = 4;

}  // namespace

// The general subtraction of a ray's candidate intervals and the edit of a ray's list (in place or in
// the thread's scratch copy), with the volume terms listed in the order a one-thread sweep adds them.
#include "simulation/kernel/ray_subtraction.h"

#include <algorithm>
#include <exception>

namespace {

// Lists the volume terms of one subtraction in the order the subtraction added them: its volume
// when it removed one piece, else each piece's length x area (a subtraction of several pieces
// adds exactly those; only a single piece may be a trimmed sliver whose volume is not its length).
// Summed later in the order of the rays, they give the sum a sweep on one thread would give.
void ListVolumeTerms(const RayContext& ray, double volume, const double* pieces, int pieceEnds)
{
    if (pieceEnds == 2) {
        AddVolumeTerm(ray.volumeTerms, volume);
        return;
    }
    for (int k = 0; k + 1 < pieceEnds; k += 2) AddVolumeTerm(ray.volumeTerms, (pieces[k + 1] - pieces[k]) * ray.area);
}

// A ray's new list that could not be stored: one with more ends than a ray may hold is counted with
// the thread's unstored rays (reported at the run's end); below that the storage could not be had.
void NoteUnstoredRay(CutScratch* scratch, int count)
{
    if (count <= DEXEL_MAX_ENDS) {
        NoteCutOutOfMemory();
        return;
    }
    if (scratch->unstoredRays++ == 0 || t_PositionIndex < scratch->unstoredPosition) {
        scratch->unstoredPosition = t_PositionIndex;
        scratch->unstoredTag = t_CutLineTag[0];
    }
}

// True when some candidate of at least kMinChord meets the ray's material. The subtractions only
// remove material, so a ray that no candidate meets is left unchanged by all of them.
bool CandidatesMeetMaterial(const IntervalList& list, const double* material, int n)
{
    for (int k = 0; k + 1 < list.count; k += 2) {
        const double t0 = list.ends[k], t1 = list.ends[k + 1];
        if (t1 - t0 >= kMinChord && MaterialBetween(material, n, t0, t1)) return true;
    }
    return false;
}

}  // namespace

void BeginRayEdit(const RayContext& ray, int growth, RayEdit* edit)
{
    DexelDirectionBlock* b = ray.block;
    const int d = ray.index;
    const int c = b->capacity;
    edit->count = b->counts[d];
    edit->oldCount = edit->count;
    edit->changed = false;
    const int room = edit->count > c ? GetDexelSeparateCapacity(edit->count) : c;
    edit->inPlace = growth <= DEXEL_MAX_ENDS - edit->count && edit->count + growth <= room;
    // A compact family places a block's values and attributes by its count's size: a list that
    // leaves the block's size could not stay in it where a new block cannot be had, so it is
    // edited in the scratch copy.
    if (IsDexelCompactCapacity(c) && edit->count > c) edit->inPlace = false;
    double* ends = GetDexelEndsPointer(d, c, b->counts, b->ends);
    uint8_t* attributes = GetDexelAttributesPointer(d, c, b->counts, b->ends, b->attributes);
    int32_t* values = GetDexelValuesPointer(d, c, b->counts, b->ends, b->values);
    if (!ends) {
        // An inline compact ray: edited in the scratch copy, FinishRayEdit stores it.
        CutScratch* scratch = ray.scratch;
        scratch->ends[0] = GetDexelCompactBottom(b->ends);
        scratch->ends[1] = b->ends[d];
        scratch->attributes[0] = 0;
        scratch->attributes[1] = b->attributes[d];
        scratch->values[0] = 0;
        scratch->values[1] = b->values[d];
        edit->inPlace = false;
        edit->ends = scratch->ends;
        edit->attributes = scratch->attributes;
        edit->values = scratch->values;
        return;
    }
    if (edit->inPlace) {
        edit->ends = ends;
        edit->attributes = attributes;
        edit->values = values;
        return;
    }
    int n = edit->count;
    if (n > DEXEL_MAX_ENDS) n = DEXEL_MAX_ENDS;
    CutScratch* scratch = ray.scratch;
    std::memcpy(scratch->ends, ends, size_t(n) * sizeof(double));
    std::memcpy(scratch->attributes, attributes, size_t(n));
    std::memcpy(scratch->values, values, size_t(n) * sizeof(int32_t));
    edit->count = n;
    edit->ends = scratch->ends;
    edit->attributes = scratch->attributes;
    edit->values = scratch->values;
}

void FinishRayEdit(const RayContext& ray, RayEdit* edit)
{
    DexelDirectionBlock* b = ray.block;
    if (!edit->changed) return;
    const int c = b->capacity;
    // Edited in its own storage: only the count changes, unless a ray held in separate arrays
    // leaves their size class (StoreDexel then moves it, reading it where it was edited).
    if (edit->inPlace && (edit->oldCount <= c || (edit->count > c && GetDexelSeparateCapacity(edit->count) ==
                                                                         GetDexelSeparateCapacity(edit->oldCount)))) {
        b->counts[ray.index] = edit->count;
        if (ray.top) *ray.top = RayTopBound(b, ray.index);
        return;
    }
    // A ray that would outgrow the most ends a ray may hold keeps its old list; the run is told.
    const int stored = StoreDexelKeepingGeneration(ray.index, b->capacity, b->counts, b->ends, b->attributes, b->values,
                                                   edit->ends, edit->attributes, edit->values, edit->count);
    if (!stored && edit->inPlace && edit->oldCount > c && edit->count > c) {
        // Edited in its separate block, which holds the new list (the edit fitted it) and keeps its
        // entries' addresses in the ray's slots: where a block of the new list's size cannot be had,
        // the ray keeps that block with its new list, whole.
        b->counts[ray.index] = edit->count;
        if (ray.top) *ray.top = RayTopBound(b, ray.index);
        return;
    }
    if (ray.top) *ray.top = RayTopBound(b, ray.index);
    if (!stored) NoteUnstoredRay(ray.scratch, edit->count);
}

bool GrowVolumeTerms(std::vector<double>* terms)
{
    try {
        terms->reserve(std::max<size_t>(256, 2 * terms->capacity()));
    } catch (const std::exception&) {
        NoteCutOutOfMemory();
        return false;
    }
    return true;
}

double* GetRayEndsBeyondSlots(DexelDirectionBlock* b, int capacity, int d, CutScratch* scratch)
{
    double* e = GetDexelEndsPointer(d, capacity, b->counts, b->ends);
    if (e) return e;
    scratch->compactEnds[0] = GetDexelCompactBottom(b->ends);
    scratch->compactEnds[1] = b->ends[d];
    return scratch->compactEnds;
}

namespace {

// Stores the two ends of a compact family's ray d; a ray whose block cannot be obtained keeps its
// old list (the cut ran out of memory).
void StoreCompactPair(DexelDirectionBlock* b, CutScratch* scratch, int d, const double ends[2],
                      const uint8_t attributes[2], const int32_t values[2])
{
    if (StoreDexelKeepingGeneration(d, b->capacity, b->counts, b->ends, b->attributes, b->values, ends, attributes,
                                    values, 2))
        return;
    NoteUnstoredRay(scratch, 2);
}

}  // namespace

void StoreCompactRayCopy(const RayContext& ray, const double ends[2], const uint8_t attributes[2],
                         const int32_t values[2])
{
    StoreCompactPair(ray.block, ray.scratch, ray.index, ends, attributes, values);
}

void StoreCompactRayTopInBlock(DexelDirectionBlock* b, CutScratch* scratch, int d, double top, uint8_t attribute,
                               int32_t value)
{
    const double ends[2] = {GetDexelCompactBottom(b->ends), top};
    const uint8_t attributes[2] = {0, attribute};
    const int32_t values[2] = {0, value};
    StoreCompactPair(b, scratch, d, ends, attributes, values);
}

int SubtractBodyIntervals(const RayContext& ray, const IntervalList& list, BodyCutOptions options)
{
    if (list.count < 2 || ray.block->counts[ray.index] == 0) return 0;
    DexelDirectionBlock* b = ray.block;
    // A subtraction of [t0, t1] changes the ray exactly when one of its material intervals has its
    // exit above t0 and its entry below t1, and the subtractions only remove material: a ray that
    // no candidate meets, as most rays already cut by the previous position are, is left before
    // anything is copied, coloured or subtracted.
    double* pieces = ray.scratch->pieces;
    if (list.count == 2) {
        // A long ray in separate arrays is cut here in those arrays as well: the rays of the X and Y
        // families that hold many ends come here through their sweep.
        const double t0 = list.ends[0], t1 = list.ends[1];
        const int pieceEnds =
            b->counts[ray.index] > b->capacity && IsDexelRaySeparate(ray.index, b->capacity, b->counts, b->ends)
                ? CutOneIntervalInPlaceOf<InPlaceRayForm::kSeparate>(ray, t0, t1, options, nullptr)
                : CutOneIntervalInPlace(ray, t0, t1, options);
        if (pieceEnds >= 0) return pieceEnds;
    } else {
        const int n = b->counts[ray.index];
        const double* material = GetRayEndsForCut(b, b->capacity, ray.index, n, ray.scratch);
        if (!CandidatesMeetMaterial(list, material, n)) return 0;
        if (ray.state->contactProbe) {
            NoteBodyContactOfList(ray.state, ray.block, ray.index, ray.c1, ray.c2, list.ends, list.count, kMinChord,
                                  material, n);
            return 0;
        }
    }
    RayEdit edit;
    BeginRayEdit(ray, list.count, &edit);
    int removedTotal = 0;
    for (int k = 0; k + 1 < list.count && edit.count > 0; k += 2) {
        const double t0 = list.ends[k], t1 = list.ends[k + 1];
        if (!(t1 - t0 >= kMinChord)) continue;
        uint8_t colour[2];
        ChooseBodyColour(ray, t0, t1, options.verticalSingle, colour);
        int pieceEnds = 0;
        double volume = 0.0;
        SubtractDexelIntervalWithVolume(edit.ends, edit.attributes, edit.values, &edit.count, b->pitch,
                                        b->rayCoordinates, ray.area, &volume, pieces, &pieceEnds, t0, t1, colour,
                                        t_CutLineTag);
        if (pieceEnds <= 0) continue;
        ListVolumeTerms(ray, volume, pieces, pieceEnds);
        edit.changed = true;
        removedTotal += pieceEnds;
        NoteRemovedPieces(ray, options, pieces, pieceEnds);
    }
    FinishRayEdit(ray, &edit);
    return removedTotal;
}

int CutRayBeyondSlotsInPlace(const RayContext& ray, double t0, double t1, BodyCutOptions options,
                             const BodyCutConstants* held)
{
    const DexelDirectionBlock* b = ray.block;
    if (IsDexelRaySeparate(ray.index, b->capacity, b->counts, b->ends))
        return CutOneIntervalInPlaceOf<InPlaceRayForm::kSeparate>(ray, t0, t1, options, held);
    return CutOneIntervalInPlaceOf<InPlaceRayForm::kCompact>(ray, t0, t1, options, held);
}

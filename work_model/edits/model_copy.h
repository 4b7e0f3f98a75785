// Two whole-model operations the model edits share: copying every ray of one work into another whose
// grid is the same or wider by whole cells on every side, and closing the gaps between two intervals of
// a ray that no node of the ray's axis falls into (the crossing rays, which meet the ray only at nodes,
// cannot see such a gap). Both work on the current undo level.
#pragma once
#include <cstdint>
#include "work_model/work_model.h"

// Copies every ray of source into destination ray (a + margin, b + margin) of the same family, ends,
// attributes and values as they are; with destination's origin margin x pitch below the source's the
// material stays where it was. Destination rays that receive no copy stay as they were. Returns 1, or 0
// (nothing copied) when destination cannot hold the copy: no arrays, another pitch, a negative margin or
// fewer nodes than the source's plus 2 x margin on an axis; also 0 when a long ray's separate arrays
// could not be obtained (the copy is then incomplete).
int CopyModelWithMargin(const WorkModel* source, int margin, WorkModel* destination);

// The rule of one ray: count ends (ascending entry/exit pairs, at most DEXEL_MAX_ENDS) into out (room
// for count). A gap (e, s) between two intervals is closed when the first node at or above its entry s
// is the first node above its exit e: ceil((s - o) / pitch) == floor((e - o) / pitch) + 1. Two
// intervals touching inside a cell merge; two touching exactly at a node do not.
void MergeIntervalsInSameCell(const double* ends, int count, double pitch, double origin, double* out, int* outCount);

// MergeIntervalsInSameCell on every ray of the Z-, X- and Y-families (rows over the second cross axis,
// the first fastest). A ray whose count changed is stored with attributes[k] and values[k] for its
// ends (arrays of DEXEL_MAX_ENDS entries; the model edits pass zeros); other rays are not touched.
// Returns 1, or 0 when a store could not obtain a long ray's separate arrays.
int MergeModelIntervals(WorkModel* model, const uint8_t* attributes, const int32_t* values);

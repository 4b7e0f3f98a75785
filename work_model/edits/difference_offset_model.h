// The reference of the difference painting: the basic model grown (area PLUS) or shrunk (MINUS) by the
// difference margin, g_DifferenceOffsetModel, built on the basic model's own grid and kept while the
// area, the margin and the basic model stay the same. The grid is not widened: growth that would pass
// the grid box by more than 0.1 is cut off there (the basic model's grid already lies five cells
// beyond the work's on every side).
#pragma once
#include <cstdint>
#include "work_model/edits/work_offset.h"
#include "work_model/work_model.h"

// Area the offset model was built with (0 at start: none yet); the margin is g_DifferenceMarginBuilt
// (work_values.h). UI thread.
extern int g_DifferenceAreaBuilt;

// Results of BuildDifferenceOffsetModel other than 1 (the model is then empty).
enum {
    DIFFERENCE_MODEL_NO_MEMORY = -301,     // its arrays (or a long ray's) could not be allocated
    DIFFERENCE_MODEL_RAY_TOO_LONG = -302,  // a ray would hold more than DEXEL_MAX_ENDS ends
};

// Builds g_DifferenceOffsetModel from basicModel for the current g_DifferenceArea and
// g_DifferenceMargin, or keeps it when it was built from the same load of the same basic model with
// the same area and margin. A margin of 0 gives a copy. Every attribute of the model is 0. Shows the
// progress "Creating Difference" while it offsets. Returns 1, or a DIFFERENCE_MODEL_* code.
int BuildDifferenceOffsetModel(const WorkModel* work, const WorkModel* basicModel);

// The nine ball passes of the offset on a grid that is not widened: source is the basic model, result
// (the offset model) holds a copy of it on the same grid. Growing passes keep every ray's first and
// last end within its axis's first and last node -/+ 0.1; shrinking passes are the offset's. Then the
// cell-gap merge. Returns 1, WORK_OFFSET_RAY_TOO_LONG or WORK_OFFSET_NO_MEMORY.
int OffsetModelForDifference(const WorkModel* source, int e, double distance, WorkModel* result);

// The growing ball passes on the same grid, each ray's ends kept within its nodes -/+ 0.1.
void DifferenceGrowKernelA(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);
void DifferenceGrowKernelB(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);
void DifferenceGrowKernelC(const OffsetRays* source, const OffsetRays* result, OffsetPasses* passes);

// Every attribute byte of every ray that holds ends becomes 0 (Z-, X- and Y-rays).
void ClearAllAttributes(WorkModel* model);

// Destroys g_DifferenceOffsetModel and marks it empty (with the basic model it was built from).
void DropDifferenceOffsetModel();

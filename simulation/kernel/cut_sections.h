// The neck sections and holder steps of the current tool at a position: cut (with the TAPER and
// ARBOR flags) or, with ARBOR CHECK 1, tested for the overhang searches of the OUTPUT mode (Lu, Lt
// and the holder length). Each section is stamped over the three families on the calling thread.
#pragma once
#include "simulation/kernel/cut_position.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/work_model.h"

// Cuts the neck sections at the position of frame, adding their volumes to the sub-step's. A section
// or step that only touches the material (contact_depth.h) is not cut, and the searches take such a
// touch for clear.
void CutNeckSections(const WorkModel* work, CutFrame* frame);
// The Lu and Lt searches of the neck overhang (ARBOR CHECK 1, length kind below 10).
void SearchNeckOverhang(const WorkModel* work, CutFrame* frame);
// Cuts the holder steps at the position of frame, adding their volumes to the sub-step's.
void CutHolderSteps(const WorkModel* work, CutFrame* frame);
// The search of the holder length (ARBOR CHECK 1).
void SearchHolderLength(const WorkModel* work, CutFrame* frame);

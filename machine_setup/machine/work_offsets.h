// The work-offset table of the controller definition: declared here, below the controller, because
// the work coordinate system (work_coordinates.h) reads it. ReadControllerFile fills it ("MEMORY" lines,
// offset_memories.h); the interpreter (UI or simulation thread) and the offset dialog (UI thread) change
// it.
#pragma once
#include "machine_setup/machine/axis_position.h"

constexpr int WORK_OFFSET_COUNT = 201;  // entry 0 external offset, 1 to 200 WK1 to WK200 (G54 = 1)

// Work offsets: X, Y, Z (mm), rotary 1, rotary 2 (degrees).
using WorkOffsetEntry = AxisPosition;
extern WorkOffsetEntry g_WorkOffsets[WORK_OFFSET_COUNT];

// The cuts of one ray by the tools the queued cuts of general_cuts.h do not take: a general tool
// whose corner radius is stored as a negative number (a hollow corner), the T-slot cutter with its
// neck, and the radius mill (with the search of its centre height when CHIP-W CHECK OUTPUT is set).
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// A general tool whose corner radius is stored as a negative number: the column less the corner
// torus, then the core and the shank.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// The T-slot cutter: its head (lower corner, side, upper corner) and the neck above it.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// The radius mill: the open cylinder inside its corner (CHIP where it removes material), the column
// less the core below the corner, the shank and the corner torus; with CHIP-W CHECK OUTPUT the search
// of its centre height in place of the inner cylinder.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

// Ray cuts of the tools that general_cuts.h cannot queue as a stack of cylinders, cones and tori: a
// concave corner, a T-slot cutter and a radius mill. Each works on one ray of the sweep (RayContext) and
// removes what it finds through SubtractBodyIntervals, so colours, volumes and check flags follow the
// same rules as every other cut.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// Concave corner (negative corner radius in the tool table): the corner ring's column with the torus
// carved out of it, then the core below the corner joined with the shank, so their shared end leaves
// no seam of uncut material.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// T-slot cutter: the head, then the neck. They are removed one after the other, not as one hull,
// because the neck is narrower than the head and a hull would cut where the tool does not reach.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// Radius mill: the open cylinder inside the corner ring (material it removes raises the chip flag when
// the chip-width check is on), the column less the core below the corner, the shank, and last the
// corner torus. When the chip-width check writes its results (g_ChipWidthCheck 1), SearchCenterHeight
// measures the centre height in place of cutting the inner cylinder.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

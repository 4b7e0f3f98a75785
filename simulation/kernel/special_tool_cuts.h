// Cuts for the three tool shapes that general_cuts.h cannot build from a stack of cylinders, cones and
// tori: tools with a concave corner, T-slot cutters and radius mills. Each cuts one ray of a sweep
// (RayContext) and hands what it found to SubtractBodyIntervals, which colours the new ends and counts
// the removed volume and the check flags as it does for every other tool.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// A tool whose corner radius is negative (a concave corner): first the column swept by the corner
// ring with the corner torus taken out of it, then the solid core under the corner together with the
// shank. Core and shank are joined before they are removed, so no sliver stays where they meet.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// A T-slot cutter: the head, then the neck above it, each removed on its own. Joining them into one
// stretch would also remove the material beside the neck, which is narrower than the head.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// A radius mill: the cylinder inside the corner ring (whatever it removes raises the chip flag while
// the chip-width check is on), the ring's column without the core under the corner, the shank, and
// last the corner torus. While the chip-width check records its measurements (g_ChipWidthCheck 1), the
// inner cylinder is not cut: SearchCenterHeight measures how high the tool's centre still cuts.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

// Cutting one ray with a tool whose body is not one convex piece: an end mill with a hollow corner
// (stored with a negative corner radius), a T-slot cutter and a radius mill. Each function gathers
// the pieces of the ray that parts of the tool occupy and hands them to SubtractBodyIntervals, which
// colours and tags the new ends, adds up the volume and runs the length and chip-width checks.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// The outer cylinder with the hollow corner's ring taken out of it is cut first; then the solid
// cylinder inside the corner together with the shank, merged by MergeIntervalPair.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// The disc first, then the neck on its own: one interval spanning both would also take the material
// that stands beside the narrower neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// The inner bore is cut first and on its own, so that material it takes raises the chip-width flag;
// when the check measures, the bore cuts nothing and the centre height it needs is measured instead.
// Then the outer cylinder less its core, the shank, and last the corner's ring.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

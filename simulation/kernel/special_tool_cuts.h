// Cutting one ray with a tool whose body is not one convex piece: an end mill with a hollow corner
// (stored with a negative corner radius), a T-slot cutter and a radius mill. Each function finds the
// stretches of the ray that the tool's solids occupy and hands them to SubtractBodyIntervals,
// which colours and tags the new ends, adds up the removed volume and runs the length and chip-width
// checks.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// First the outer cylinder with the hollow corner's ring taken out of it; then the solid cylinder
// inside the corner together with the shank (one stretch when the two overlap).
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// First the disc, then the neck on its own: one stretch over both would also take the material that
// stands beside the narrower neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// First the bore, on its own, so that material it takes raises the chip-width flag; while the
// chip-width check measures, the bore cuts nothing and the centre height it would need is measured
// instead. Then the outer cylinder less its core together with the shank, and last the corner's ring.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

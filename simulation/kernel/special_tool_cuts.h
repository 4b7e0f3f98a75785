// Cutting one ray with the tool shapes the queued cuts of general_cuts.h cannot describe: tools with a
// concave corner, T-slot cutters and radius mills. Each routine intersects the ray with the pieces of
// the tool's solid and subtracts the resulting stretches from the ray's material.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// A tool with a concave corner (its corner radius is negative in the tool table): the material swept
// by the corner ring minus the corner torus, then the solid core and the shank.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// A T-slot cutter: the head (lower corner, side, upper corner) and the narrower neck above it.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// A radius mill: the cylinder inside its corner ring (which raises the chip flag when it removes
// material), the ring's column without the core below it, the shank and the corner torus. When the
// chip-width check writes its results (g_ChipWidthCheck 1), the inner cylinder is replaced by the
// search for the height at which the tool's centre stops cutting.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

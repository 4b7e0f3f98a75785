// One ray's cut for three tools whose bodies are built from several solids: the end mill with a
// hollow corner (negative corner radius), the T-slot cutter and the radius mill. Each function finds
// the stretches of the ray that the solids cover and hands them to SubtractBodyIntervals, which colours
// and tags the new ends, counts the removed volume and runs the length and chip-width checks.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// Two cuts: the ring outside the hollow (the column's chord less the torus chord), then the core
// below the hollow with the shank. The core's and shank's chords are merged when they overlap or
// nearly meet, so the ray loses one piece there instead of two with a sliver left between them.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// The head and the neck are cut one after the other: the neck is narrower than the head, so one
// hull over both chords would also take the material next to the neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// The inner cylinder is cut alone first, so that material it removes can raise the chip-width flag;
// with the chip-width check in measuring mode it cuts nothing and SearchCenterHeight measures the
// cutting height instead. Then the column minus the core below the corner, with the shank, and last
// the corner torus.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

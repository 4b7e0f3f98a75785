// Ray cuts for the cutters whose body has a hollow or a waist, so that a sweep cannot take it as one
// solid: the end mill whose corner curves inwards (a negative corner radius), the T-slot cutter and the
// radius mill. Each finds the runs of the ray that lie inside the cutter and removes them through
// SubtractBodyIntervals, which colours and tags the new ends, sums the volume and runs the length and
// chip-width checks.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// First the outer wall less the inward curve of its corner, then the core under that curve together
// with the shank. Core and shank become one run when they overlap or nearly touch, so that no thin
// remnant of material is left between them.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// Head and neck go separately: the neck is narrower than the head, and one run from the head's bottom
// to the neck's top would also take away the material standing beside the neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// The inner cylinder is removed first and alone, so that material it meets is reported as too wide a
// chip (when the check only measures, the centre height is searched for instead and nothing is
// removed). Then the outer body with its core left out, the shank, and last the rounded corner.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

// Cutting one ray with tools whose body is not a single convex piece: an end mill with a concave
// corner (negative corner radius), a T-slot cutter and a radius mill. Each function collects the
// intervals of the ray that the tool occupies and hands them to SubtractBodyIntervals, which sets
// the colours and tags of the new ends, adds up the volume and runs the length and chip-width checks.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// Two subtractions: the side cylinder minus the concave torus, then the inner cylinder together with
// the shank. The inner cylinder and the shank merge into one interval when they overlap or lie less
// than 1e-9 apart, so no sliver of material survives between them.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// The disc and the neck are subtracted one after the other: their hull would also remove the
// material around the thinner neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// The inner cylinder goes first and on its own, so that any material it removes raises the
// chip-width flag; in measuring mode the centre height is searched for instead and the inner cylinder
// removes nothing. Then the outer cylinder without its core, the shank and finally the corner torus.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

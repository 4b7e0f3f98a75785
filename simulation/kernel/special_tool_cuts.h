// Ray cuts for the tools whose body is not convex: the end mill with a hollow (concave) corner,
// which the tool table gives a negative corner radius, the T-slot cutter and the radius mill. Each
// function intersects the ray with the tool's solids and passes the resulting intervals to
// SubtractBodyIntervals, which sets the new ends' colours and line tags, sums the removed volume and
// runs the length and chip-width checks.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// Removes the outer cylinder less the corner's ring, then the core cylinder inside the corner
// together with the shank (merged into one interval where they overlap).
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// Removes the disc, then the neck separately: a single interval spanning both would also remove
// the material left beside the narrower neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// Removes the bore separately, so that material it removes raises the chip-width flag; while the
// chip-width check is in its measuring mode the bore removes nothing and the centre height at which
// it would clear the ray is measured instead. Then the outer cylinder less its core together with
// the shank, and finally the corner's ring.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

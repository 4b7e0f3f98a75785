// Ray cuts of three tools whose bodies the common cutting code does not model: end mills with a
// hollowed corner (a negative corner radius), T-slot cutters and radius mills. Each works out where
// its solids cross one ray and removes those stretches with SubtractBodyIntervals, so the new ends get
// their colours and tags, the removed volume is counted and the length and chip-width checks run just
// as they do for the other tools.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// Cuts in two steps. First the ring around the hollow: the column's stretch with the torus that
// hollows the corner taken out of it. Then the solid core under the hollow together with the shank;
// where their stretches meet they are joined, so a ray through both loses one piece rather than two
// touching ones.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// Cuts the head, then the neck, separately: the neck is thinner than the head, and a single stretch
// spanning both would also remove the material beside the neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// Cuts the inner cylinder on its own first, so that whether it removed anything can raise the
// chip-width flag; when the chip-width check is set to measure only, that cylinder removes nothing and
// SearchCenterHeight works out how high the tool is cutting instead. Then the column, less the core
// under the corner, together with the shank, and finally the corner torus.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

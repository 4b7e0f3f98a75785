// One ray's cut by the tools whose body is not a plain stack of cylinders, cones and tori: end mills
// with a concave foot, T-slot cutters and radius mills (general_cuts.h cuts the others). Each finds
// where the tool's solids cross the ray and passes those stretches to SubtractBodyIntervals, which
// colours, tags, counts and checks them as for every other tool.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// An end mill whose foot curves inward (a negative corner radius): first the outer ring, a column
// with the fillet's torus taken out of it, then the core inside the fillet and the shank above it as
// one stretch (cut apart, two stretches that only touch could leave a thin skin of material).
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// A T-slot cutter: the head, then the neck, each cut on its own; the neck is thinner than the head,
// and one stretch over both would also take the material beside the neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// A radius mill: the cylinder inside the corner ring first, so that material it meets can raise the
// chip check; then the ring's column without the core under the corner, the shank, and the corner's
// torus last. When the chip check only measures, the inner cylinder cuts nothing and instead finds how
// high the tool's centre still meets material.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

// Cutting one ray with the tools whose body is more than a stack of cylinders, cones and tori: tools
// with a concave corner, T-slot cutters and radius mills (the plain tools are cut in general_cuts.h).
// Every cut here ends in SubtractBodyIntervals, so the ends it leaves are coloured and tagged, and its
// volume and check flags are counted, exactly as for the plain tools.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// Cuts the ray with a tool whose foot has a concave fillet (a negative corner radius). The outer ring
// is a column with the fillet's torus taken out of it. The core inside the fillet and the shank are
// removed as one stretch: cut apart, they would leave a thin sliver where they touch.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// Cuts the ray with a T-slot cutter. Head and neck are removed one after the other: the neck is
// narrower than the head, and a single stretch over both would also eat the material beside the neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// Cuts the ray with a radius mill: first the cylinder inside the corner ring (any material it takes
// raises the chip flag while the chip-width check is on), then the ring's column less the core under
// the corner, the shank, and last the corner torus. When the chip-width check only measures, the inner
// cylinder cuts nothing: it finds how high the tool's centre still meets material.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

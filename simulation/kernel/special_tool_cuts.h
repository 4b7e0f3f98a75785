// Ray cuts for the tools whose body is not a plain stack of cylinders, cones and tori (those are in
// general_cuts.h): tools with a concave corner, T-slot cutters and radius mills. Each works on one ray
// of a sweep (RayContext) and removes what it finds through SubtractBodyIntervals, so the new ends get
// their colour and tag, and the volume and the check flags are counted, as for any other tool.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// A tool with a negative corner radius, i.e. a concave fillet at its foot. The ring around the fillet
// is cut as a column with the fillet's torus hollowed out of it; the solid core inside the fillet and
// the shank are cut as one stretch, so that no thin sliver survives where the two touch.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// A T-slot cutter. The head and the neck are cut separately: the neck is narrower than the head, and
// one stretch spanning both would also take away the material the slot leaves beside the neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// A radius mill. Material removed by the cylinder inside the corner ring raises the chip flag while
// the chip-width check is on; then come the ring's column (less the core under the corner), the shank
// and the corner torus. In the measuring mode of the chip-width check (g_ChipWidthCheck 1) the inner
// cylinder only measures how high the tool's centre still cuts (SearchCenterHeight) and cuts nothing.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

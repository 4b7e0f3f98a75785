// How one ray is cut by a tool that is not convex: an end mill whose corner curves inwards (a
// negative corner radius in the tool table), a T-slot cutter and a radius mill. A convex tool can
// take the span from its first to its last crossing of the ray; these tools would then also remove
// material that sits in their recesses, so each cuts its parts one at a time. Whatever a part
// removes goes through SubtractBodyIntervals, where colours, line tags, volumes and the length and
// chip-width checks are handled for every tool alike.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// Cuts the part of the tool around the inward corner (its curve left standing), then the middle of
// the tool together with the shank.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// Cuts the cutting disc, then what lies above it: the neck is narrower than the disc, so the
// material beside the neck must survive a disc that passed under it.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// Cuts the hole in the tool's face first and on its own, so that the chip-width check learns when
// the hole met material (when the check only reports, the hole cuts nothing and the centre height
// the tool would need for the hole to clear this ray is found instead); then the tool's outside and
// shank; then its rounded cutting edge.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

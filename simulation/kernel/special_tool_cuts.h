// Ray cuts for the three tool kinds the general cut (general_cuts.h) does not handle: a negative
// corner radius, the T-slot cutter and the radius mill. Each builds the stretches its solids cover on
// the ray and hands them to SubtractBodyIntervals, so colours, tags, removed volume and the LENGTH and
// CHIP checks behave as for any other tool.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// cornerRadius < 0. The ring outside the fillet (the column's chord less the torus crossings) is cut
// first; then the core below the fillet and the shank, joined with JoinRule into one stretch so that
// two chords which only touch are removed in one subtraction.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// Head and neck are subtracted separately, never hulled together: the neck is narrower than the
// head, and one hull over both would also remove the material around the neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// The inner cylinder (radius e at the corner base) is subtracted on its own first, so that whatever
// it removes can raise the CHIP flag; with g_ChipWidthCheck 1 it removes nothing and
// SearchCenterHeight measures instead. Then the column less the core below the corner, the shank, and
// the corner torus in a subtraction of its own.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

// Ray cuts for the tools the general solid cut (general_cuts.h) does not cover: end mills whose
// corner is hollowed (a negative corner radius), T-slot cutters and radius mills. Each finds the
// stretches its solids take on one ray and removes them with SubtractBodyIntervals, which colours and
// tags the new ends, counts the removed volume and runs the length and chip-width checks as it does
// for every other tool.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// Two subtractions. First the ring around the hollow: the column's stretch less the crossings of the
// torus that hollows it. Then the core below the hollow and the shank, joined by JoinRule where their
// stretches touch, so that a ray through both loses one piece instead of two that meet end to end.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// Head and neck in two subtractions: the neck is thinner than the head, and one hull over both would
// also remove the material around the neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// First the inner cylinder (radius tool.e, on the corner base), alone, so that what it removes is
// known and raises the chip-width flag; where the chip-width check only measures (g_ChipWidthCheck ==
// 1), nothing is removed there and SearchCenterHeight finds how high the tool cuts instead. Then the
// column less the core below the corner, with the shank, in one subtraction, and the corner torus last.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

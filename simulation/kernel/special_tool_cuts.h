// Ray cuts for the tools whose bodies the general cut (general_cuts.h) cannot describe: end mills
// with a hollow corner (a negative corner radius), T-slot cutters and radius mills. Each works out the
// intervals its solids occupy on one ray and removes them through SubtractBodyIntervals, so that new
// ends get their colour and line tag, the removed volume is counted and the length and chip-width
// checks run exactly as for any other tool.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// A hollow corner is cut in two subtractions. First the ring around the fillet: the column's interval
// with the fillet torus's crossings taken out. Then the solid core under the fillet together with the
// shank, merged by JoinRule where their intervals touch, so that a ray crossing both loses one piece
// rather than two that meet end to end.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// The head and the neck are removed in separate subtractions. The neck is thinner than the head, so
// one hull over both intervals would also take away the material that surrounds the neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// The cylinder inside the corner ring (radius tool.e, standing on the corner base) is removed first
// and on its own, so that whatever it takes can be told apart and raise the chip-width flag. When the
// chip-width check only measures (g_ChipWidthCheck == 1) nothing is removed there: SearchCenterHeight
// finds how high the tool cuts instead. Then the column less the core under the corner, with the shank,
// in one subtraction, and the corner torus in a last one.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

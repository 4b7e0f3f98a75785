// The cuts of one ray by the tools whose body is more than a stack of cylinders, cones and tori:
// end mills with a concave foot, T-slot cutters and radius mills (general_cuts.h cuts the others).
// Each one finds where the tool's solids meet the ray and hands the stretches to
// SubtractBodyIntervals, so colours, tags, removed volume and checks come out as for any other tool.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// An end mill whose foot curves inward (negative corner radius). Its outer ring is a column with the
// fillet's torus hollowed out of it. The solid core inside the fillet and the shank above it go in one
// stretch, because two separate cuts that only touch could leave a sliver of material between them.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// A T-slot cutter: the head first, then the neck. They are two cuts, not one: the neck is thinner
// than the head, and a single stretch spanning both would also remove the material beside the neck.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// A radius mill. The cylinder inside the corner ring goes first, so that any material it finds can be
// reported as a chip while chip checking is on. Then the column of the ring without the core under the
// corner, the shank, and last the corner's torus. With chip checking set to measure, the inner
// cylinder removes nothing: it is used to find how far up the tool's centre still touches material.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

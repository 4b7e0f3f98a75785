// Cutting one ray with a tool that is not a single convex body: the end mill with a hollow corner (its
// corner radius is stored negative), the T-slot cutter and the radius mill. Each function works out
// which stretches of the ray the tool occupies and removes them with SubtractBodyIntervals, which also
// colours and tags the new ends, adds up the volume and runs the length and chip-width checks.
#pragma once
#include "simulation/kernel/interval_lists.h"
#include "simulation/kernel/ray_subtraction.h"
#include "simulation/kernel/tool_shape.h"

// The outer wall with the hollow carved out of it is removed first, then the core below the hollow
// together with the shank. Core and shank are merged when they overlap or almost touch, so the ray
// does not keep a sliver of material between them.
void CutHollowCorner(const ToolShape& tool, const RayContext& ray, RowFlags* flags);
// Head first, then the neck, separately: the neck is thinner than the head, and covering both at once
// would also remove the material beside the neck that the cutter leaves standing.
void CutTSlot(const ToolShape& tool, const RayContext& ray);
// The inner cylinder goes first and on its own, so that any material it meets raises the chip-width
// flag (when the check only measures, the height search runs instead and nothing is cut). Then the
// outer body without its core, with the shank, and finally the rounded corner.
void CutRadiusMill(const ToolShape& tool, const RayContext& ray, RowFlags* flags);

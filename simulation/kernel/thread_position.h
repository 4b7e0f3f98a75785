// The values of the position the calling thread cuts: the tool-axis plane values and points on the
// axis, as SetCutPositionValues or a sweep of several positions gives them, and the colour, line tag
// and index of that position. One copy per thread that cuts; each thread reads only its own.
#pragma once
#include <cstdint>

#include "machine_setup/tools/current_tool.h"
#include "simulation/kernel/cutting.h"

// n (0..2), -(n . tip), |n|, h x |n|, (6 unused), |n|^2, section length, base radius, top radius.
inline thread_local double t_ToolAxisPlane[11];
// corner-centre, corner-base, side-start, side-end, shank-base (a section's base in point 0).
inline thread_local double t_CutPoints[5][3];
// The colour and line tag that new ends of the position being cut take: those of the cut's context
// (g_HeldCutContext), or during a sweep of several positions those of the position a thread cuts (the
// positions of one sweep may belong to several NC blocks); and that position's index in the sweep.
inline thread_local const unsigned char* t_CutColour = g_HeldCutContext.colour;
inline thread_local const int32_t* t_CutLineTag = g_HeldCutContext.lineTag;
inline thread_local int t_PositionIndex = 0;

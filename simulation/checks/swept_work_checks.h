// The checks of the tool against the work between two sub-steps: the bodies that the current tool's
// cutting part, neck sections and holder steps sweep on their way from one sub-step position to the
// next, tested ray by ray against the material the cut of the sub-step left. The cut itself removes
// the bodies at the sub-step positions only (simulation/kernel/cutting.h); what a part passes through
// between them is found here, and counts as the cut at a position counts.
#pragma once
#include "work_model/work_model.h"

// The parts of the tool whose swept bodies are tested (bits).
enum SweptToolPart { SWEPT_TOOL_BODY = 1, SWEPT_TOOL_NECK = 2, SWEPT_TOOL_HOLDER = 4 };

// The bits of `parts` whose body, swept from (fromTip, fromAxis) to (toTip, toAxis) (machine
// coordinates, unit axes, tip towards holder), enters the material of work deeper than a touch: material
// within kContactDepth of the swept body's surface only touches it (simulation/kernel/contact_depth.h),
// and so does what a cut of the program left between its sub-steps, the steps and ridges no deeper than
// half the move pitch (with the ridges of CutRidgeDepth) that the cut of a move leaves between its
// positions, which a tool coming back along its path meets: material that lies no deeper and that
// either ends inside the body only at ends a cut made (they carry a line) or lies within the move pitch
// of a ray a cut opened. A straight sub-step (one axis) is solved exactly: the swept body of each convex
// solid of the part is the hull of its two end positions. A sub-step that turns the tool is taken in
// pieces within which the turn moves no point of a part more than kSweptTurnSlackPerPitch work pitches,
// and tested that much inside the pieces' bodies. Solids with a rounded outline other than a sphere (a
// corner torus, an oval tip) are taken as cones inscribed in them within kSweptOutlineTolerance (a
// rounding of a radius above 30 mm within a thirty-thousandth of it).
// Nothing is found for a tool whose body has no such form (a T-slot cutter, a radius mill, a hollow
// corner, an STL body) or while the kernel would cut nothing (cutting off, no work, no tool). Reads the
// rays only (the caller holds the work).
// `cut`: the parts whose bodies the cut removes (or spares only where they touch) at both positions: a
// move along the axis that their two end positions cover, as they do where the tool's outline narrows
// upward only above a stretch of its own radius longer than the move, sweeps nothing else and is passed
// over.
int FindSweptPartsInWork(WorkModel* work, const double fromTip[3], const double fromAxis[3], const double toTip[3],
                         const double toAxis[3], int parts, int cut);

// How close to its outline a rounded solid's inscribed cones come (mm), and how far a turn may move a
// part within one piece of a turning sub-step (in work pitches).
constexpr double kSweptOutlineTolerance = 1e-3;
constexpr double kSweptTurnSlackPerPitch = 0.125;
// Pieces of a turning sub-step at most: a larger turn is tested with a larger slack.
constexpr int kSweptTurnPieces = 256;

// The checks of a sub-step between its start (fromTip, fromAxis) and the tool's place after its cut
// (g_ToolTipPoint, g_ToolAxisVector), after the cut: a move the rapid check judges (g_RapidCheckActive)
// whose cut met no material counts as cutting (g_CutInMove 1) when its tool, with the neck sections and
// holder steps its cut stamps, passed through material on the way; with ARBOR CHECK YES or STOP a neck
// section that passed through material raises TAPER (length kinds 2 and 3) and a holder step ARBOR, each
// with g_CutInMove 1, as their cut at a position does.
void CheckSweptToolAgainstWork(WorkModel* work, const double fromTip[3], const double fromAxis[3]);

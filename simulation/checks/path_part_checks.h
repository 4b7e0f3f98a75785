// The holder and head checks along the path of a sub-step: the tool body, the holder and the heads
// against the machine's parts (and the heads against the work) at points between the sub-step's start
// and its end, where the checks at the sub-step's position do not look.
#pragma once
#include "machine_setup/machine/axis_position.h"

// The points of a sub-step's path lie no farther apart than this many work pitches for any point of the
// moving parts (at most kMaxPathCheckPositions per sub-step): a part that passes through a target
// between two of them enters it less than half that deep.
constexpr double kPathCheckSpacingPerPitch = 0.5;
constexpr int kMaxPathCheckPositions = 4096;

// The check groups of a part (the tool body, the holder, the heads), as bits.
enum PathCheckGroup {
    PATH_CHECK_TOOL = 1,
    PATH_CHECK_ARBOR = 2,
    PATH_CHECK_HEAD2 = 4,
    PATH_CHECK_HEAD1 = 8,
    PATH_CHECK_HEAD = 16
};

// Runs the checks of `groups` (the groups in use: the tool and holder groups only where a work's rays
// exist) at the points of the path from fromMachine / fromTip to the current machine position and tool
// tip (g_MachinePosition, g_ToolTipPoint) before the end, the machine axes and the tool tip moving in
// straight lines (a rotary axis by the shorter way): the twins at a given position
// (CheckHolderInterferenceAt, CheckHead2InterferenceAt, ...) raise the flags. Stops at the first point
// that raises a part-pair flag. Not for the output-length mode, whose search runs at the position only.
void CheckPartsAlongPath(const AxisPosition& fromMachine, const double fromTip[3], int groups);

// Holder interference: the revolved surface of the current tool (its body, or its holder) placed at a
// tool tip and tested, generator segment by generator segment, against the vices, TABLE2, the TABLE1
// pieces, TABLE and the basic models; raises the TOOL and ARBOR pair flags. In the output-length mode
// the holder-length search moves the taper, the holder and the heads up the tool axis in 0.1 mm steps
// until they stay clear of those parts, and keeps the lengths it needed for the tool-length results.
#pragma once
#include "machine_setup/machine/axis_position.h"

// Checks the generator segments between rings firstRing .. endRing - 1 of the tool profile (none when
// endRing is firstRing + 1) placed at tip with the current machine position. firstRing 0 is the TOOL
// group, above 0 the ARBOR group; a target is tested when the group's setting for it is above 0. The
// box corners bound the rings in the tool frame. Raises flags, no result.
void CheckHolderInterference(int firstRing, int endRing, const double* boxMinimum, const double* boxMaximum,
                             const double (*boxCorners)[3], const double* tip);
// The same at a given machine position (linear axes and rotary angles) and tip. Sets g_LastHolderTarget
// to 0 first; in the search state (g_RunMode at least 1, g_OutputLengthCheckAll on, g_ArborCheck 1)
// an ARBOR-group hit puts the target's code (4 VICE, 7 TABLE2, 6 TABLE1, 5 TABLE, 8 or 9 BASIC) into
// g_LastHolderTarget and ends the check instead of raising a flag.
void CheckHolderInterferenceAt(int firstRing, int endRing, const double* boxMinimum, const double* boxMaximum,
                               const double (*boxCorners)[3], const AxisPosition* position, const double* tip);

// The holder-length search at the current sub-step (the output-length mode's replacement of the
// holder and head checks): the TOOL group check, then the taper, holder and head searches, which
// raise g_ToolMeasure's lu, length and holderSearchLength from where earlier sub-steps of the tool left
// them (to 499 mm at most) and set g_TaperInterferenceCode and g_ReportedInterferenceCode.
void RunHolderLengthSearch();

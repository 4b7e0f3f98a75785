// The mounted-set check: each other tool of the set made current in turn, placed at its layout offset
// from the spindle tool, cut into the work and held against the machine parts with its TOOL group
// check; then the spindle tool and the tools at its position cut and checked as one; the other tools'
// results raise the step's flags. The tool switch is held throughout, so the view's list of the set is
// never built from a tool made current here.
#include "simulation/checks/mounted_tools.h"

#include <algorithm>
#include <cstring>

#include "machine_setup/machine/forward_kinematics.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "simulation/checks/check_flags.h"
#include "simulation/checks/holder_interference.h"
#include "simulation/checks/part_queries.h"
#include "simulation/kernel/cutting.h"
#include "simulation/tool_switch_lock.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"

MountedToolResult g_MountedToolResults[MOUNTED_TOOL_RESULT_SLOTS] = {};
int g_MountedToolSharesPosition = 0;
int g_MountedToolHitCode = 0;
AxisPosition g_MountedToolPosition = {};
double g_MountedToolTipPoint[3] = {0.0, 0.0, 0.0};
double g_MountedToolAxisVector[3] = {0.0, 0.0, 1.0};

namespace {

int HasLayoutPosition(int tool) { return tool >= 0 && tool < TOOL_LAYOUT_SLOTS && g_ToolLayoutFlags[tool]; }

// A mounted result belongs to the tool's body, names one pair and is not the code of a cut.
constexpr bool MountedResultsAreDistinct()
{
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        const int code = kPartPairChecks[i].mountedResult;
        if (code == 0) continue;
        if (code == MOUNTED_TOOL_CUT || kPartPairChecks[i].part != PAIR_PART_TOOL) return false;
        for (int k = 0; k < i; ++k) {
            if (kPartPairChecks[k].mountedResult == code) return false;
        }
    }
    return true;
}
static_assert(MountedResultsAreDistinct(), "two part pairs share a mounted result");

// The set's tools by their place in g_MountedTools (the count as the reader filled it).
int MountedToolCount() { return std::min(std::max(g_MountedToolCount, 0), MAX_MOUNTED_TOOLS); }

int HasLayoutSlot(int tool) { return tool >= 0 && tool < TOOL_LAYOUT_SLOTS && tool < MOUNTED_TOOL_RESULT_SLOTS; }

// A tool of the set counts when it is defined and is not the spindle tool s.
int IsCounted(int tool, int s)
{
    return HasLayoutSlot(tool) && tool != s && IsToolNumberInTable(tool) && g_ToolTable[tool].defined;
}

int SharesLayoutPosition(int tool, int s)
{
    const double* a = g_ToolLayoutPositions[tool];
    const double* b = g_ToolLayoutPositions[s];
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

void MakeToolCurrent(int tool)
{
    g_SpindleToolNumber = tool;
    SelectCurrentTool(tool, g_WorkPitch);
}

// The current tool at X, Y, Z of linear (the base plus the layout offset) with its length added along
// the spindle direction, and its tip and axis there.
void PlaceCurrentTool(const double linear[3])
{
    const double length = g_ToolLength - double(g_CurrentToolLength);
    for (int k = 0; k < 3; ++k) g_MountedToolPosition.axis[k] = linear[k];
    if (g_ToolDirectionTilted) {
        for (int k = 0; k < 3; ++k) g_MountedToolPosition.axis[k] += length * g_ToolDirection[k];
    } else {
        g_MountedToolPosition.axis[AXIS_Z] += length;
    }
    ApplyForwardKinematics(&g_MountedToolPosition, g_MountedToolTipPoint, g_MountedToolAxisVector);
}

// The cut of the current tool at tip and axis with the run's bookkeeping: a cut that removed material
// marks the machining step; a canned cycle's rapid inside the hole does not count as a cut.
void CutCurrentTool(const double tip[3], const double axis[3])
{
    CutWorkAlongMove(&g_WorkModels[g_CurrentWorkIndex], tip, axis);
    if (g_CutInMove == 1 && g_MachineStepCount >= 0 && g_MachineStepCount < MACHINING_STEP_SLOTS)
        g_StepCutMarks[g_MachineStepCount] = 1;
    if (g_CannedCycleCode != GCODE_CYCLE_CANCEL && g_CycleRapidInHole) g_CutInMove = 0;
}

void CheckCurrentToolBody(const double tip[3])
{
    if (!IsToolGroupOn()) return;
    CheckHolderInterference(0, g_ToolProfileShankEnd, g_ToolBox.minimum, g_ToolBox.maximum, g_ToolBox.corners, tip);
}

// The result of the tool just cut and checked: an interference (the first pair with a mounted result,
// in the order of kPartPairChecks) wins over a cut.
int TakeToolResult()
{
    for (int i = 0; i < PART_PAIR_CHECK_COUNT; ++i) {
        if (kPartPairChecks[i].mountedResult != 0 && g_CheckFlags.pairs[i]) return kPartPairChecks[i].mountedResult;
    }
    if (g_CutInMove == 1 && g_ArborCheck != 2) return MOUNTED_TOOL_CUT;
    return 0;
}

// 1 when a pair a mounted set's tool can report is on.
int IsMountedResultCheckOn()
{
    for (const PartPairCheck& check : kPartPairChecks) {
        if (check.mountedResult != 0 && *check.setting > 0) return 1;
    }
    return 0;
}

// Each tool of the set at another position than the spindle tool s: cut, checked and its result kept.
void CutAndCheckOtherTools(int s, const double base[5])
{
    const int count = MountedToolCount();
    for (int n = 0; n < count; ++n) {
        const int t = g_MountedTools[n];
        if (!IsCounted(t, s) || SharesLayoutPosition(t, s)) continue;
        MakeToolCurrent(t);
        double linear[3];
        for (int k = 0; k < 3; ++k) linear[k] = g_ToolLayoutPositions[t][k] - g_ToolLayoutPositions[s][k] + base[k];
        PlaceCurrentTool(linear);
        ClearCheckFlags();
        g_CutColour[0] = g_CutColour[1] = static_cast<unsigned char>(g_ToolPenAttribute | 1);
        CutCurrentTool(g_MountedToolTipPoint, g_MountedToolAxisVector);
        CheckCurrentToolBody(g_MountedToolTipPoint);
        const int code = TakeToolResult();
        g_MountedToolResults[t].code = code;
        g_MountedToolResults[t].toolChange = g_ToolChangeInProgress;
        if (code != 0) g_MountedToolHitCode = code;
    }
    MakeToolCurrent(s);
    ClearCheckFlags();
    SetCutColourAndTag(g_CutLineTag[0]);
}

// The spindle tool, then the tools at its position, cut and checked without clearing the flags in
// between: together they are the spindle tool.
void CutAndCheckSpindleTools(int s, const double base[5])
{
    CutCurrentTool(g_ToolTipPoint, g_ToolAxisVector);
    CheckCurrentToolBody(g_ToolTipPoint);
    if (!g_MountedToolSharesPosition) return;
    const int count = MountedToolCount();
    for (int n = 0; n < count; ++n) {
        const int t = g_MountedTools[n];
        if (!IsCounted(t, s) || !SharesLayoutPosition(t, s)) continue;
        MakeToolCurrent(t);
        PlaceCurrentTool(base);
        CutCurrentTool(g_MountedToolTipPoint, g_MountedToolAxisVector);
        CheckCurrentToolBody(g_MountedToolTipPoint);
    }
    MakeToolCurrent(s);
}

// The flags of the other tools' results of this call.
void RaiseResultFlags(int s)
{
    const int count = MountedToolCount();
    for (int n = 0; n < count; ++n) {
        const int t = g_MountedTools[n];
        if (!IsCounted(t, s)) continue;
        const int code = g_MountedToolResults[t].code;
        if (code == MOUNTED_TOOL_CUT) g_CheckFlags.attachment = 1;
        for (int i = 0; i < PART_PAIR_CHECK_COUNT && code != 0; ++i) {
            if (kPartPairChecks[i].mountedResult == code) g_CheckFlags.pairs[i] = 1;
        }
    }
}

}  // namespace

void ClearMountedToolResults() { std::memset(g_MountedToolResults, 0, sizeof g_MountedToolResults); }

void CutAndCheckMountedTools()
{
    BeginOtherToolsCheck();
    g_MountedToolSharesPosition = 0;
    g_MountedToolHitCode = 0;
    const int s = g_SpindleToolNumber;
    const int count = MountedToolCount();
    // Only this call's results are read: the set's results start at none.
    for (int n = 0; n < count; ++n) {
        const int t = g_MountedTools[n];
        if (HasLayoutSlot(t)) g_MountedToolResults[t] = MountedToolResult{0, 0};
    }
    if (!HasLayoutSlot(s)) {
        // No layout position to go from: the spindle tool alone.
        if (s != 0) {
            CutCurrentTool(g_ToolTipPoint, g_ToolAxisVector);
            CheckCurrentToolBody(g_ToolTipPoint);
        }
        EndOtherToolsCheck();
        return;
    }
    for (int n = 0; n < count; ++n) {
        const int t = g_MountedTools[n];
        if (IsCounted(t, s) && SharesLayoutPosition(t, s)) {
            g_MountedToolSharesPosition = 1;
            break;
        }
    }
    double base[5];
    for (int k = 0; k < 5; ++k) base[k] = g_ControlPoint.axis[k] + g_ActiveWorkOffset.axis[k];
    g_MountedToolPosition.axis[AXIS_ROTARY1] = base[AXIS_ROTARY1];
    g_MountedToolPosition.axis[AXIS_ROTARY2] = base[AXIS_ROTARY2];
    if (g_ArborCheck > 0 || IsMountedResultCheckOn()) CutAndCheckOtherTools(s, base);
    if (s != 0) CutAndCheckSpindleTools(s, base);
    if (g_MountedToolHitCode != 0) {
        g_CutInMove = 1;
        RaiseResultFlags(s);
    }
    EndOtherToolsCheck();
}

int SpindleCutsWithMountedSet()
{
    const int s = g_SpindleToolNumber;
    return HasLayoutPosition(s) || (s == 0 && g_MountedToolCount >= 2);
}

int SpindleReportsAsMountedSet()
{
    const int s = g_SpindleToolNumber;
    return HasLayoutPosition(s) || (s == 0 && HasLayoutPosition(1));
}

// The cut context: its filling from the current block, tool, work and check settings, its
// comparison for the positions of one pass, and the kernel's copy of the cut in progress.
#include "simulation/kernel/cut_context.h"

#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/interpreter_state.h"
#include "nc/stop_blocks.h"
#include "simulation/kernel/cutting.h"
#include "simulation/run_state.h"
#include "work_model/work_model.h"
#include "work_model/work_state.h"

// Starts zeroed; a kernel entry point copies its caller's context in before the cutting threads
// read it.
CutContext g_HeldCutContext{};

CutContext CurrentCutContext()
{
    // c starts uninitialised and every field is assigned below, so a field added to CutContext
    // must also be assigned here.
    CutContext c;
    c.motionKind = g_MotionKind;
    c.cycleRapidInHole = g_CycleRapidInHole;
    c.rapidCheckActive = g_RapidCheckActive;
    c.cutCodeState = g_CutCodeState;
    c.workDefined = g_WorkDefined;
    c.workState = g_WorkState;
    c.workIndex = g_CurrentWorkIndex;
    c.spindleTool = g_SpindleToolNumber;
    c.machineStep = g_MachineStepCount;
    c.toolPen = g_ToolPenAttribute;
    c.colour[0] = g_CutColour[0];
    c.colour[1] = g_CutColour[1];
    c.lineTag[0] = g_CutLineTag[0];
    c.lineTag[1] = g_CutLineTag[1];
    c.arborCheck = g_ArborCheck;
    c.chipWidthCheck = g_ChipWidthCheck;
    c.heightCheck = g_HeightCheck;
    c.cannedCycleCode = g_CannedCycleCode;
    // This is the only field read through LoadRunFlag; the others are plain reads of globals.
    c.realCutDisplayMove = LoadRunFlag(g_RealCutDisplayMove);
    c.spindleState = g_SpindleState;
    c.spindleCheck = g_SpindleCheck;
    c.spindleSpeed = g_SpindleSpeed;
    c.stepLength = g_StepLength;
    c.feed = g_FeedValues[0];
    return c;
}

int SameKernelValues(const CutContext& a, const CutContext& b)
{
    // Any two motion kinds above MOTION_RAPID count as equal. The colour, lineTag,
    // rapidCheckActive and check-side fields from cannedCycleCode on are not compared, so
    // positions that differ only in those can share a pass.
    return a.cutCodeState == b.cutCodeState && a.workDefined == b.workDefined && a.workState == b.workState &&
           a.workIndex == b.workIndex && a.spindleTool == b.spindleTool && a.machineStep == b.machineStep &&
           a.toolPen == b.toolPen && (a.motionKind > MOTION_RAPID) == (b.motionKind > MOTION_RAPID) &&
           a.cycleRapidInHole == b.cycleRapidInHole && a.arborCheck == b.arborCheck &&
           a.chipWidthCheck == b.chipWidthCheck && a.heightCheck == b.heightCheck;
}

// Move stepping: planning of the sub-steps and the per-sub-step work of a move.
#include "simulation/move_stepping.h"
#include "platform/os/angles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/forward_kinematics.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/machine/stroke_limits.h"
#include "machine_setup/machine/tool_lengths.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/nurbs.h"
#include "nc/reader_plugin.h"
#include "platform/ui/shell_services.h"
#include "simulation/block_step.h"
#include "simulation/checks/check_flags.h"
#include "simulation/kernel/cutting.h"
#include "simulation/checks/head_interference.h"
#include "simulation/checks/holder_interference.h"
#include "simulation/reports/interference_reports.h"
#include "simulation/reports/limit_log.h"
#include "simulation/checks/mounted_tools.h"
#include "simulation/checks/part_queries.h"
#include "simulation/checks/path_part_checks.h"
#include "simulation/checks/swept_work_checks.h"
#include "simulation/run_display.h"
#include "simulation/run_state.h"
#include "simulation/simulation_thread.h"
#include "simulation/reports/tool_length_results.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

int g_CutStepsAhead = CUT_STEPS_AHEAD;
int g_PathChecksOn = 1;

namespace {

// Angular positions of a turning work per sub-step at most.
const double kMaxTurningPositions = 1e5;

// The tag of the cut: the block's line (the sub-program level's counter inside one), negated for a
// corner of the cutter compensation.
int CutTag()
{
    const int line = g_SubprogramDepth > 0 ? g_NcLineNumber : g_BlockLineNumber;
    return g_CornerMotion ? -line : line;
}

int HasCut() { return g_CutInMove >= 1; }

// The context of the move about to be stepped, filled at its start: the current block's values, with
// the colour and tag its sub-steps cut with (as SetCutColourAndTag gives them at each sub-step).
CutContext StartMoveContext()
{
    CutContext c = CurrentCutContext();
    unsigned char colour = c.toolPen;
    if (c.motionKind == MOTION_RAPID && !c.cycleRapidInHole) colour = static_cast<unsigned char>(colour | 1);
    c.colour[0] = c.colour[1] = colour;
    c.lineTag[0] = c.lineTag[1] = CutTag();
    return c;
}

int RotatingWork()
{
    return g_TableType == TABLE_TYPE_LATHE || g_Table2Type == TABLE_TYPE_LATHE || g_LatheCodeState[0] ||
           g_LatheCodeState[1];
}

void MarkStepCut(const CutContext& context)
{
    const int step = context.machineStep;
    if (step >= 0 && step < MACHINING_STEP_SLOTS) g_StepCutMarks[step] = 1;
}

void CallCutStepHook(const CutContext& context, int subStep, int subStepCount)
{
    if (g_RunCutStepHook == nullptr) return;
    RunCutStep step;
    step.motionKind = context.motionKind;
    step.subStep = subStep;
    step.subStepCount = subStepCount;
    step.cut = g_CutInMove;
    step.removedVolume = g_MoveRemovedVolume;
    const CheckFlags& f = g_CheckFlags;
    step.kernelCheck = f.arbor || f.taper || f.length || f.chip;
    for (int a = 0; a < 3; ++a) {
        step.tip[a] = g_ToolTipPoint[a];
        step.axis[a] = g_ToolAxisVector[a];
    }
    step.colour = context.colour[0];
    step.tag = context.lineTag[0];
    step.tool = context.spindleTool;
    g_RunCutStepHook(&step);
}

// Cuts a work that turns about a rotary axis at every angular position of one turn.
void CutRotatingWork(const CutContext& context, int subStep, int subStepCount)
{
    double radii[2];
    ComputeToolAxisOfPosition(&g_MachinePosition, radii);
    int axis = AXIS_ROTARY2;
    if (g_MachineKind != MACHINE_MIX && (g_TableType == TABLE_TYPE_LATHE || g_LatheCodeState[0])) axis = AXIS_ROTARY1;
    g_RotatingAxisIndex = axis;
    const int m = CountTurningPositions(radii[axis - AXIS_ROTARY1], g_MovePitch);
    const double keep = g_ControlPoint.axis[axis];
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    for (int i = 0; i < m; ++i) {
        g_ControlPoint.axis[axis] = g_MachinePosition.axis[axis] = i * 360.0 / m;
        ApplyForwardKinematics(&g_MachinePosition, g_ToolTipPoint, g_ToolAxisVector);
        CutWorkAlongMove(work, context, g_ToolTipPoint, g_ToolAxisVector);
        CallCutStepHook(context, subStep, subStepCount);
    }
    g_ControlPoint.axis[axis] = keep;
    UpdateCurrentMachinePosition();
}

// Where the tool stood after the sub-step placed last (in a run): the path of the next sub-step starts
// there. Not valid at the start of a move that does not go on from it: after a block the run does not
// move through (dropped, or a rapid under IGNORE G00) or with another tool in the spindle.
struct PlacedPose {
    int valid;
    AxisPosition machinePosition;
    double tip[3], axis[3];
    int tool;
    double toolLength;
};

PlacedPose s_LastPlaced;  // the sub-step placed last
PlacedPose s_StepFrom;    // the start of the sub-step being cut and checked (valid only meanwhile)

void NotePlacedPose()
{
    PlacedPose& p = s_LastPlaced;
    p.valid = 1;
    p.machinePosition = g_MachinePosition;
    for (int a = 0; a < 3; ++a) {
        p.tip[a] = g_ToolTipPoint[a];
        p.axis[a] = g_ToolAxisVector[a];
    }
    p.tool = g_SpindleToolNumber;
    p.toolLength = g_CurrentToolLength;
}

// The pose the next sub-step starts from: the one placed last, with the same tool.
PlacedPose StartOfNextStep()
{
    PlacedPose p = s_LastPlaced;
    if (p.tool != g_SpindleToolNumber || p.toolLength != double(g_CurrentToolLength)) p.valid = 0;
    return p;
}

// The holder and head checks after an ordinary cut, each group only when one of its settings is on
// (the tool and holder groups only with holders: a work's rays exist), at the sub-step's position and,
// in a run, along its path from the sub-step's start; in a run's output-length mode the holder-length
// search at the position in their place.
void RunInterferenceChecks(int ofRun, int holders)
{
    if (ofRun && LoadRunFlag(g_RunMode) >= RUN_REAL_CUTTING && g_OutputLengthCheckAll && g_ArborCheck == 1) {
        RunHolderLengthSearch();
        return;
    }
    const int groups = (holders && IsToolGroupOn() ? PATH_CHECK_TOOL : 0) |
                       (holders && IsArborGroupOn() ? PATH_CHECK_ARBOR : 0) |
                       (IsHead2GroupOn() ? PATH_CHECK_HEAD2 : 0) | (IsHead1GroupOn() ? PATH_CHECK_HEAD1 : 0) |
                       (IsHeadGroupOn() ? PATH_CHECK_HEAD : 0);
    if (groups == 0) return;
    if (ofRun && s_StepFrom.valid && g_PathChecksOn)
        CheckPartsAlongPath(s_StepFrom.machinePosition, s_StepFrom.tip, groups);
    if (groups & PATH_CHECK_TOOL) {
        CheckHolderInterference(0, g_ToolProfileShankEnd, g_ToolBox.minimum, g_ToolBox.maximum, g_ToolBox.corners,
                                g_ToolTipPoint);
    }
    if (groups & PATH_CHECK_ARBOR) {
        CheckHolderInterference(g_ToolProfileShankEnd - 1, g_ToolProfilePointCount, g_ToolHolderBox.minimum,
                                g_ToolHolderBox.maximum, g_ToolHolderBox.corners, g_ToolTipPoint);
    }
    if (groups & PATH_CHECK_HEAD2) CheckHead2Interference();
    if (groups & PATH_CHECK_HEAD1) CheckHead1Interference();
    if (groups & PATH_CHECK_HEAD) CheckHeadInterference();
}

int HolderOrCutFlagRaised()
{
    const CheckFlags& f = g_CheckFlags;
    return f.arbor || f.taper || f.attachment || f.length || f.chip;
}

// What computing a sub-step's position leaves for the rest of the step.
struct StepPosition {
    AxisPosition controlPoint;
    AxisPosition machinePosition;
    double zTurnAngle;
    double tip[3];
    double axis[3];
    double rotaryCosSin[4];
};

void SaveStepPosition(StepPosition* s)
{
    s->controlPoint = g_ControlPoint;
    s->machinePosition = g_MachinePosition;
    s->zTurnAngle = g_ZTurnAngle;
    for (int a = 0; a < 3; ++a) {
        s->tip[a] = g_ToolTipPoint[a];
        s->axis[a] = g_ToolAxisVector[a];
    }
    for (int i = 0; i < 4; ++i) s->rotaryCosSin[i] = g_RotaryCosSin[i];
}

void RestoreStepPosition(const StepPosition& s)
{
    g_ControlPoint = s.controlPoint;
    g_MachinePosition = s.machinePosition;
    g_ZTurnAngle = s.zTurnAngle;
    for (int a = 0; a < 3; ++a) {
        g_ToolTipPoint[a] = s.tip[a];
        g_ToolAxisVector[a] = s.axis[a];
    }
    for (int i = 0; i < 4; ++i) g_RotaryCosSin[i] = s.rotaryCosSin[i];
}

// Sub-step k's position (ComputeStepPosition) with the cut's colour and tag.
void PlaceStep(const MovePlan& plan, int k)
{
    ComputeStepPosition(plan, k);
    SetCutColourAndTag(CutTag());
    NotePlacedPose();
}

// Whether the sub-steps of the move may be cut ahead of their checks, several in one pass of the
// cutting threads: only when nothing that a cut yields can stop the move or be shown before the
// last sub-step of a pass (no check that reads the cut, no holder or head check, no display of
// every step), and when a sub-step's position is all that computing it changes (a plain
// program-coordinate move). The stroke test still stops the move at its own sub-step, before that
// sub-step is cut; under the LENGTH check (YES, STOP) a sub-step joins the pass only where its tool
// holds no material at its cutting length (CutClearsCuttingLength), so that its cut cannot raise it.
int CanCutStepsAhead(const MovePlan& plan, const CutContext& context)
{
    if (plan.n < 1 || g_CutStepsAhead < 2 || plan.machineMove || plan.toolAxisFrame) return 0;
    const NcMotion& motion = *plan.motion;
    if (motion.toolCentreMode != 0 || motion.referencePhase == 2 || g_RotaryFollowState == 1) return 0;
    if (RotatingWork() || SpindleCutsWithMountedSet() || context.rapidCheckActive) return 0;
    if (LoadRunFlag(g_RunMode) == RUN_REAL_CUTTING || context.realCutDisplayMove) return 0;
    if (context.spindleCheck > CHECK_IGNORE && IsSpindleOutOfRange(context)) return 0;
    const int s = context.spindleTool;
    if (g_ToolLimitTable != nullptr && s >= 0 && s < g_ToolArrayCapacity) {
        const ToolLimitRecord& limit = g_ToolLimitTable[s];
        if ((limit.kind == LIMIT_PLAIN || limit.kind == LIMIT_S) && limit.limits[0] > 0.0) return 0;
    }
    if (IsToolGroupOn() || IsArborGroupOn() || IsHead2GroupOn() || IsHead1GroupOn() || IsHeadGroupOn()) return 0;
    return CanCutPositionsTogether(context);
}

// --- Passes of the cutting threads ---------------------------------------------------------------
//
// Sub-steps whose positions are known wait in a pass, uncut, until the pass is full, a stroke stops
// the move or something must see the work; then the cutting threads cut them all in one round and
// every sub-step is taken through the rest of its step one by one, with its own position, cut
// result and block values, so every check, hook and report sees what it sees for a sub-step cut on
// its own. In the block loop a pass may span several moves: the blocks between them run ahead of
// the cut when nothing they do can change what is cut or reach what the user sees.

// A move of the pass: its sub-steps and the context they are cut and checked with.
struct PassMove {
    int n;
    CutContext context;
};

struct CutPass {
    int count = 0;
    int length = 0;  // the positions it holds when full (ChooseCutPassLength at its first move)
    std::vector<PassMove> moves;
    std::vector<int> moveOf, stepOf;
    std::vector<StepPosition> positions;
    std::vector<CutPositionResult> results;
    std::vector<double> tips, axes;
    std::vector<unsigned char> colours;  // two per position
    std::vector<int32_t> tags;           // two per position
};

CutPass s_Pass;

// Whether the spindle tool has a cutting-condition limit (its log names the block being read).
int ToolHasCuttingLimit()
{
    const int s = g_SpindleToolNumber;
    if (g_ToolLimitTable == nullptr || s < 0 || s >= g_ToolArrayCapacity) return 0;
    const ToolLimitRecord& limit = g_ToolLimitTable[s];
    return limit.kind != LIMIT_NONE && limit.limits[0] > 0.0;
}

// An empty pass, of the length for the tool of the move that opens it.
void StartPass()
{
    CutPass& p = s_Pass;
    p.moves.clear();
    p.length = ChooseCutPassLength(&g_WorkModels[g_CurrentWorkIndex], g_CutStepsAhead);
}

// The current sub-step's position into the pass, with its colour and tag.
void AddToPass(int k)
{
    CutPass& p = s_Pass;
    const size_t j = size_t(p.count);
    if (p.positions.size() <= j) {
        const size_t size = std::max<size_t>(size_t(p.length), j + 1);
        p.positions.resize(size);
        p.results.resize(size);
        p.moveOf.resize(size);
        p.stepOf.resize(size);
        p.tips.resize(3 * size);
        p.axes.resize(3 * size);
        p.colours.resize(2 * size);
        p.tags.resize(2 * size);
    }
    SaveStepPosition(&p.positions[j]);
    p.moveOf[j] = int(p.moves.size()) - 1;
    p.stepOf[j] = k;
    for (int a = 0; a < 3; ++a) {
        p.tips[3 * j + size_t(a)] = g_ToolTipPoint[a];
        p.axes[3 * j + size_t(a)] = g_ToolAxisVector[a];
    }
    for (int i = 0; i < 2; ++i) {
        p.colours[2 * j + size_t(i)] = g_CutColour[i];
        p.tags[2 * j + size_t(i)] = g_CutLineTag[i];
    }
    ++p.count;
}

// The rest of sub-step k of n once its position is current: the cut (or its result cut ahead),
// the hook, the checks, the limit and the stop rules. Returns 1 when the run stops at the step.
// A NURBS sub-step only cuts the work with the tool body: no turning work, no mounted set, no holder or
// head check, no step mark, no limit log line and no detailed interference line; nor does it wait
// for the display.
int CheckStep(const CutContext& context, int k, int n, const CutPositionResult* ahead, WorkModel* work, int skipView,
              int* displayPending)
{
    const int nurbs = context.motionKind == MOTION_NURBS_SPAN;
    g_MoveRemovedVolume = 0.0;
    ClearCheckFlags();
    if (ahead != nullptr) {
        // Cut ahead: the work neither turned nor held a mounted set and no holder or head check
        // was on when its move was planned (a later block read meanwhile does not change that).
        if (ahead->swept) g_MoveRemovedVolume = ahead->removedVolume;
        if (ahead->cut) g_CutInMove = 1;
        CallCutStepHook(context, k, n);
        if (g_CutInMove == 1 && !nurbs) MarkStepCut(context);
        if (context.cannedCycleCode != GCODE_CYCLE_CANCEL && context.cycleRapidInHole) g_CutInMove = 0;
    } else if (nurbs) {
        CutWorkAlongMove(work, context, g_ToolTipPoint, g_ToolAxisVector);
        CallCutStepHook(context, k, n);
    } else if (RotatingWork()) {
        CutRotatingWork(context, k, n);
    } else {
        CutAndCheckSubStep(context, work, k, n);
    }
    // A cut that ran out of memory ends the run at this sub-step.
    if (ahead == nullptr && CutRanOutOfMemory()) return 1;

    CheckCuttingLimit(context);
    const int spindleFails = context.spindleCheck > CHECK_IGNORE && HasCut() && IsSpindleOutOfRange(context);
    if ((HasCut() && context.rapidCheckActive) || spindleFails || HolderOrCutFlagRaised() || AnyCheckFlagRaised()) {
        g_AlarmPositionSaved = 1;
        SaveCurrentPositions();
    }
    g_MeasureToolPending = 1;
    if (!HasCut()) {
        if (AnyCheckFlagRaised()) {
            g_ToolContactState = CONTACT_CHECK_FIRED;
        } else {
            g_ToolContactState =
                context.motionKind == MOTION_RAPID ? CONTACT_RAPID_OR_TOOL_CHANGE : CONTACT_FEED_WITHOUT_CUT;
        }
    } else if (context.rapidCheckActive || spindleFails || HolderOrCutFlagRaised() || g_AlarmPositionSaved) {
        g_ToolContactState = CONTACT_CHECK_FIRED;
    } else {
        g_ToolContactState = CONTACT_CUTTING;
    }
    if (g_ToolContactState == CONTACT_CHECK_FIRED) {
        if (g_InterferenceReportFile == nullptr) OpenInterference2Report(context);
        if (g_DetailedInterferenceReport && g_InterferenceReportFile != nullptr && !nurbs) {
            WriteInterference2Entry(context);
            WriteInterference2Position(k, n, g_ToolTipPoint, g_Rotary1Letter, g_MachinePosition.axis[AXIS_ROTARY1],
                                       g_Rotary2Letter, g_MachinePosition.axis[AXIS_ROTARY2]);
        }
        if (RecordStopReasons(context) != 0) return 1;
    }
    g_RunEnded = 0;
    const int shown =
        LoadRunFlag(g_RunMode) == RUN_REAL_CUTTING || context.realCutDisplayMove || LoadRunFlag(g_StepDisplayRequest);
    if (!nurbs && !IsFrameMinimised() && shown) {
        // Every skipView-th sub-step to be shown is, counted across moves (the run's last step, a
        // stop and an alarm are shown by the frame when the run reaches them).
        ++g_StepsSinceShown;
        if (g_StepsSinceShown >= skipView || (k == n && g_ShowEveryMoveEnd)) *displayPending = 1;
    }
    return 0;
}

// Cuts the positions waiting in the pass in one round and takes each through the rest of its step
// with its block's values; the block values, kernel values and position of the caller are kept. A
// display asked for meanwhile is served at the last of them and, with serveAbort, an abort ends
// there (the position is then that of the last sub-step). Returns 1 on such an abort. Every check
// that could stop the run at one of them keeps its move out of a pass.
int CutAndCheckPass(int serveAbort)
{
    CutPass& p = s_Pass;
    if (p.count <= 0) return 0;
    if (CutRanOutOfMemory()) {
        // The run ends: what waits is not cut.
        p.count = 0;
        p.moves.clear();
        return 1;
    }
    const int count = p.count;
    p.count = 0;
    StepPosition positionNow;
    SaveStepPosition(&positionNow);
    const unsigned char colourNow[2] = {g_CutColour[0], g_CutColour[1]};
    const int32_t tagNow[2] = {g_CutLineTag[0], g_CutLineTag[1]};

    // The positions share the kernel values of their first move's context.
    const CutContext& first = p.moves[size_t(p.moveOf[0])].context;
    WorkModel* work = &g_WorkModels[first.workIndex];
    CutWorkAtPositions(work, first, count, reinterpret_cast<const double(*)[3]>(p.tips.data()),
                       reinterpret_cast<const double(*)[3]>(p.axes.data()), p.results.data(),
                       reinterpret_cast<const unsigned char(*)[2]>(p.colours.data()),
                       reinterpret_cast<const int32_t(*)[2]>(p.tags.data()));
    const int skipView = LoadRunFlag(g_SkipView) > 1 ? LoadRunFlag(g_SkipView) : 1;
    int displayPending = 0;
    int aborted = 0;
    for (int j = 0; j < count; ++j) {
        const PassMove& move = p.moves[size_t(p.moveOf[size_t(j)])];
        RestoreStepPosition(p.positions[size_t(j)]);
        for (int i = 0; i < 2; ++i) {
            g_CutColour[i] = p.colours[2 * size_t(j) + size_t(i)];
            g_CutLineTag[i] = p.tags[2 * size_t(j) + size_t(i)];
        }
        g_AlarmPositionSaved = 0;
        if (g_StrokeLimitSetCount > 0) g_OvertravelAxis = -1;
        // A check that stops the run keeps its move out of a pass, so none stops here.
        CheckStep(move.context, p.stepOf[size_t(j)], move.n, &p.results[size_t(j)], work, skipView, &displayPending);
    }
    if (displayPending && !IsFrameMinimised()) WaitForStepDisplay(1);
    if (serveAbort && LoadRunFlag(g_AbortRequest)) aborted = 1;
    if (CutRanOutOfMemory()) aborted = 1;

    p.moves.erase(p.moves.begin(), p.moves.begin() + p.moveOf[size_t(count - 1)]);
    if (aborted) return 1;
    RestoreStepPosition(positionNow);
    g_CutColour[0] = colourNow[0];
    g_CutColour[1] = colourNow[1];
    g_CutLineTag[0] = tagNow[0];
    g_CutLineTag[1] = tagNow[1];
    return 0;
}

// Whether a move whose sub-steps may be cut ahead can join the positions waiting in the pass.
int PassTakesMove(const CutContext& context)
{
    const CutPass& p = s_Pass;
    return p.count == 0 || (SameKernelValues(p.moves.back().context, context) && !ToolHasCuttingLimit());
}

// Whether the sub-steps of the NURBS block in motion may be cut ahead of their checks (as
// CanCutStepsAhead for a plain move; the holder and head checks do not run in a NURBS block).
int CanCutNurbsAhead(const NcMotion& motion, const CutContext& context)
{
    if (g_CutStepsAhead < 2 || motion.toolCentreMode != 0 || motion.referencePhase == 2 || g_RotaryFollowState == 1) {
        return 0;
    }
    // Its sub-steps are not tested against the LENGTH check one by one.
    if (context.heightCheck != 0) return 0;
    if (context.rapidCheckActive || LoadRunFlag(g_RunMode) == RUN_REAL_CUTTING || LoadRunFlag(g_StopMode) == 2)
        return 0;
    if (context.spindleCheck > CHECK_IGNORE && IsSpindleOutOfRange(context)) return 0;
    const int s = context.spindleTool;
    if (g_ToolLimitTable != nullptr && s >= 0 && s < g_ToolArrayCapacity) {
        const ToolLimitRecord& limit = g_ToolLimitTable[s];
        if ((limit.kind == LIMIT_PLAIN || limit.kind == LIMIT_S) && limit.limits[0] > 0.0) return 0;
    }
    return CanCutPositionsTogether(context);
}

// Sub-step i of m of NURBS span j (ComputeNurbsStepPosition) with the cut's colour (never the rapid
// mark) and tag.
void PlaceNurbsStep(int j, int i, int m)
{
    ComputeNurbsStepPosition(j, i, m);
    SetCutColourAndTag(CutTag());
    NotePlacedPose();
}

// A NURBS block, span by span: each knot span of length is cut in max(1, ceil(span length / pitch))
// sub-steps placed at equal parameter steps, the last exactly on the span's end knot. Every span of
// the curve is run (up to the last control point). Returns a MoveOutcome.
int RunNurbsBlock(const NcMotion& motion)
{
    StoreRunFlag(g_RealCutDisplayMove, 0);
    StoreRunFlag(g_StopBlockPending, 0);
    CutContext context = StartMoveContext();
    const int cutAhead = CanCutNurbsAhead(motion, context);
    if (!cutAhead || !PassTakesMove(context)) CutAndCheckPass(0);
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    const int skipView = 1;
    int displayPending = 0;
    int stopRun = 0, aborted = 0;
    g_OvertravelAxis = -1;
    g_LastMoveStepCount = 0;
    const int order = g_NurbsOrder;
    for (int j = order - 1; j < g_NurbsPointCount && !stopRun && !aborted && g_OvertravelAxis < 0; ++j) {
        double length = 0.0;
        const int m = CountNurbsSpanSteps(j, &length);
        if (m == 0) continue;
        g_StepLength = length / m;
        context.stepLength = g_StepLength;
        g_LastMoveStepCount += m;
        CutPass& p = s_Pass;
        if (cutAhead) {
            if (p.count == 0) StartPass();
            p.moves.push_back(PassMove{m, context});
        }
        for (int i = 1; i <= m; ++i) {
            PlaceNurbsStep(j, i, m);
            g_AlarmPositionSaved = 0;
            if (g_StrokeLimitSetCount > 0) {
                const int axis = FindNearestAxisOvertravel(g_MachinePosition.axis);
                if (axis >= 0) {
                    if (cutAhead && CutAndCheckPass(1)) {
                        aborted = 1;
                        break;
                    }
                    g_OvertravelAxis = axis;
                    g_AlarmPositionSaved = 1;
                    SaveCurrentPositions();
                    break;
                }
            }
            if (cutAhead) {
                AddToPass(i);
                if (p.count >= p.length && CutAndCheckPass(1)) {
                    aborted = 1;
                    break;
                }
                continue;
            }
            if (CheckStep(context, i, m, nullptr, work, skipView, &displayPending)) {
                stopRun = 1;
                break;
            }
            if (LoadRunFlag(g_AbortRequest)) {
                aborted = 1;
                break;
            }
        }
        if (g_RunEnded == 1) break;
        if (LoadRunFlag(g_StopMode) == 2 && !stopRun && !aborted && g_OvertravelAxis < 0 && !IsFrameMinimised()) {
            WaitForStepDisplay(1);
        }
        if (LoadRunFlag(g_AbortRequest)) aborted = 1;
    }
    if (cutAhead && !aborted && CutAndCheckPass(1)) aborted = 1;
    PlanFromMachinePosition();
    if (g_RunEnded == 1 || stopRun || aborted || g_OvertravelAxis >= 0) return MOVE_END_RUN;
    if (LoadRunFlag(g_StopMode) == 3 && !IsFrameMinimised()) WaitForStepDisplay(0);
    if (((LoadRunFlag(g_PauseReasonCount) && g_StopOnCheck) || LoadRunFlag(g_RadiusOffsetAlarm)) &&
        !IsFrameMinimised() && !g_AlarmsToMacroLog) {
        WaitForStepDisplay(0);
    }
    if (LoadRunFlag(g_AbortRequest)) return MOVE_END_RUN;
    if (LoadRunFlag(g_PauseReasonCount)) WriteInterferenceReport();
    g_MotionKind = MOTION_RAPID;
    return g_CheckFlags.limit ? MOVE_END_RUN : MOVE_NEXT_BLOCK;
}

// The move the block step planned (planned: its BlockStepOutcome), with carry as RunMoveInPass.
int RunMoveSteps(const MovePlan& plan, int planned, int carry)
{
    if (planned == BLOCK_STEP_NURBS) return RunNurbsBlock(*plan.motion);
    g_LastMoveStepCount = planned == BLOCK_STEP_MOVE ? plan.n : 0;
    if (planned == BLOCK_STEP_END_RUN) {
        CutAndCheckPass(0);
        return MOVE_END_RUN;
    }
    if (planned != BLOCK_STEP_MOVE) {
        // The run does not move through the block: the next move's path starts where it ends.
        if (planned == BLOCK_STEP_DROPPED) s_LastPlaced.valid = 0;
        if (!carry) CutAndCheckPass(0);
        return MOVE_NEXT_BLOCK;
    }

    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    const int n = plan.n;
    const int skipView = LoadRunFlag(g_SkipView) > 1 ? LoadRunFlag(g_SkipView) : 1;
    int stopRun = 0;
    int aborted = 0;
    g_OvertravelAxis = -1;
    const CutContext context = StartMoveContext();
    int cutAhead = CanCutStepsAhead(plan, context);
    if (!cutAhead || !PassTakesMove(context)) CutAndCheckPass(0);
    int displayPending = 0;
    int firstOneByOne = 1;   // the sub-steps from here on are cut and checked one by one,
    int firstPlaced = 0;     // the first of them placed already
    PlacedPose firstFrom{};  // and then the start of its sub-step
    if (cutAhead) {
        // The sub-steps join the pass; a full pass is cut and checked. The stroke test stops the
        // move at its own sub-step before that sub-step is cut. Under the LENGTH check a sub-step
        // whose body may reach material at its cutting length ends the pass: it and the rest of
        // the move are cut and checked one by one.
        CutPass& p = s_Pass;
        if (p.count == 0) StartPass();
        p.moves.push_back(PassMove{n, context});
        for (int k = 1; k <= n; ++k) {
            const PlacedPose from = StartOfNextStep();
            PlaceStep(plan, k);
            if (context.heightCheck != 0 && !CutClearsCuttingLength(work, g_ToolTipPoint, g_ToolAxisVector)) {
                firstFrom = from;
                if (CutAndCheckPass(1)) aborted = 1;
                cutAhead = 0;
                firstOneByOne = k;
                firstPlaced = 1;
                break;
            }
            if (g_StrokeLimitSetCount > 0) {
                const int axis = FindNearestAxisOvertravel(g_MachinePosition.axis);
                if (axis >= 0) {
                    if (CutAndCheckPass(1)) {
                        aborted = 1;
                        break;
                    }
                    g_AlarmPositionSaved = 0;
                    g_OvertravelAxis = axis;
                    g_AlarmPositionSaved = 1;
                    SaveCurrentPositions();
                    break;
                }
            }
            AddToPass(k);
            if (p.count >= p.length && CutAndCheckPass(1)) {
                aborted = 1;
                break;
            }
        }
        if (!aborted && g_OvertravelAxis < 0 && p.count > 0) {
            // The pass stays open for the next move only when the end of this one shows or stops
            // nothing and reading the next block cannot change the tool (an NC tool plug-in makes
            // the tool it answers for a line current at once).
            const int keep = carry && !ToolHasCuttingLimit() && !NcToolPluginAnswersLines() &&
                             !LoadRunFlag(g_AbortRequest) &&
                             !(LoadRunFlag(g_RunMode) == RUN_SKIP_CUTTING && !IsFrameMinimised()) &&
                             !LoadRunFlag(g_PauseReasonCount) && !LoadRunFlag(g_RadiusOffsetAlarm);
            if (!keep && CutAndCheckPass(1)) aborted = 1;
        }
    }
    if (!cutAhead && !aborted) {
        for (int k = firstOneByOne; k <= n; ++k) {
            const PlacedPose from = k > firstOneByOne || !firstPlaced ? StartOfNextStep() : firstFrom;
            if (k > firstOneByOne || !firstPlaced) PlaceStep(plan, k);
            g_AlarmPositionSaved = 0;
            if (g_StrokeLimitSetCount > 0) {
                g_OvertravelAxis = FindNearestAxisOvertravel(g_MachinePosition.axis);
                if (g_OvertravelAxis >= 0) {
                    g_AlarmPositionSaved = 1;
                    SaveCurrentPositions();
                    break;
                }
            }
            s_StepFrom = from;
            const int stops = CheckStep(context, k, n, nullptr, work, skipView, &displayPending);
            s_StepFrom.valid = 0;
            if (stops) {
                stopRun = 1;
                break;
            }
            if (displayPending && !IsFrameMinimised()) WaitForStepDisplay(1);
            displayPending = 0;
            if (LoadRunFlag(g_AbortRequest)) {
                aborted = 1;
                break;
            }
        }
    }
    PlanFromMachinePosition();
    if (g_RunEnded == 1 || stopRun || aborted || g_OvertravelAxis >= 0) return MOVE_END_RUN;
    if (LoadRunFlag(g_RunMode) == RUN_SKIP_CUTTING && !context.realCutDisplayMove && !IsFrameMinimised()) {
        const int counter = CurrentLineCounter();
        if (counter - g_LastRedrawLine >= LoadRunFlag(g_SkipBlock)) {
            WaitForStepDisplay(0);
            g_LastRedrawLine = counter;
        }
    }
    if (((LoadRunFlag(g_PauseReasonCount) && g_StopOnCheck) || LoadRunFlag(g_RadiusOffsetAlarm)) &&
        !IsFrameMinimised() && !g_AlarmsToMacroLog) {
        WaitForStepDisplay(0);
    }
    if (LoadRunFlag(g_AbortRequest)) return MOVE_END_RUN;
    if (LoadRunFlag(g_PauseReasonCount)) WriteInterferenceReport();
    return g_CheckFlags.limit ? MOVE_END_RUN : MOVE_NEXT_BLOCK;
}

}  // namespace

int CountTurningPositions(double radius, double pitch)
{
    if (!(pitch > 0.0) || !(radius > 0.0)) return 1;
    const double m = std::ceil(2.0 * kPi * radius / pitch);
    if (!(m < kMaxTurningPositions)) return static_cast<int>(kMaxTurningPositions);
    return m < 1.0 ? 1 : static_cast<int>(m);
}

void CheckCuttingLimit(const CutContext& context)
{
    if (context.motionKind == MOTION_RAPID || !HasCut()) return;
    const int s = context.spindleTool;
    if (g_ToolLimitTable == nullptr || s < 0 || s >= g_ToolArrayCapacity) return;
    const ToolLimitRecord& limit = g_ToolLimitTable[s];
    const double v = limit.limits[0];
    // A step of no length (the first after a tool change can be one) has no cross-section.
    if (limit.kind == LIMIT_NONE || !(v > 0.0) || !(context.stepLength > 0.0)) return;
    const double area = g_MoveRemovedVolume / context.stepLength;
    double value = area;
    if (limit.kind != LIMIT_PLAIN && limit.kind != LIMIT_PLAIN_LOG) value = context.feed * area / 60.0;
    if (!(value > v)) return;
    if (limit.kind == LIMIT_PLAIN || limit.kind == LIMIT_S) {
        g_CheckFlags.limit = 1;
        g_AlarmPositionSaved = 1;
        SaveCurrentPositions();
        return;
    }
    if (context.motionKind == MOTION_NURBS_SPAN) return;  // a NURBS block writes no limit log line
    if (g_LimitLogFile == nullptr) OpenToolLimitLog(s);
    WriteLimitLogLine(value);
}

int RunMove()
{
    NcMotion motion;
    ReadBlockMotion(&motion);
    MovePlan plan;
    const int planned = PlanBlockMove(BLOCK_DRIVER_RUN, &motion, &plan);
    return RunMoveSteps(plan, planned, 0);
}

int RunMoveInPass(const MovePlan& plan, int planned) { return RunMoveSteps(plan, planned, 1); }

void CutWaitingSubSteps() { CutAndCheckPass(0); }

void NoteRunStartPosition() { NotePlacedPose(); }

int SubStepsWaitForCut() { return s_Pass.count > 0; }

int SubStepsWaitWithOtherKernelValues()
{
    return s_Pass.count > 0 && !SameKernelValues(s_Pass.moves.back().context, CurrentCutContext());
}

void CutAndCheckSubStep(const CutContext& context, WorkModel* work, int k, int n)
{
    const int ofRun = n > 0;
    const int mountedSet = SpindleCutsWithMountedSet();
    if (work != nullptr && mountedSet) {
        CutAndCheckMountedTools();
    } else if (work != nullptr) {
        CutWorkAlongMove(work, context, g_ToolTipPoint, g_ToolAxisVector);
        if (ofRun) {
            CallCutStepHook(context, k, n);
            if (g_CutInMove == 1) MarkStepCut(context);
            // What the tool passed through on its way from the sub-step's start (a canned cycle's rapid
            // inside the hole counts for nothing, below).
            const int inHole = context.cannedCycleCode != GCODE_CYCLE_CANCEL && context.cycleRapidInHole;
            if (s_StepFrom.valid && g_PathChecksOn && !inHole)
                CheckSweptToolAgainstWork(work, s_StepFrom.tip, s_StepFrom.axis);
        }
    }
    // A canned cycle's rapid inside the hole cuts nothing a run counts.
    if (ofRun && context.cannedCycleCode != GCODE_CYCLE_CANCEL && context.cycleRapidInHole) g_CutInMove = 0;
    if (work == nullptr || !mountedSet) RunInterferenceChecks(ofRun, work != nullptr);
}

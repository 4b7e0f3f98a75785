// The tool path: the NC program run once more through the interpreter, without cutting, from the
// start point, every block turned into its moves by the run's own block step (simulation/block_step.h)
// and every move emitted as GL primitives into the list being compiled (list 31 with rotary moves
// interpolated, list 32 with straight moves as single segments): the vertices are the positions the run
// cuts. The machine, tool and work offset state it moves through is saved first and put back at the
// end. UI thread, inside a paint.
#include "view/tool_path.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/forward_kinematics.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/nc_line_reader.h"
#include "nc/nurbs.h"
#include "nc/reader_plugin.h"
#include "nc/subprograms.h"
#include "platform/os/paths.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "simulation/block_step.h"
#include "simulation/run_state.h"
#include "simulation/simulation_thread.h"
#include "view/progress_display.h"
#include "view/scene_materials.h"
#include "view/view_camera.h"
#include "work_model/work_values.h"

int g_PathShiftHeld = 0;
FileTime g_ToolPathFileTime = {0, 0};

namespace {

// What drawing the path moves through and gives back.
struct SavedPathState {
    int spindleTool, selectedTool, workOffsetIndex, runEnded, previousTool;
    double zTurnAngle;
    AxisPosition startPoint, activeWorkOffset, controlPoint, machinePosition, runStart, machineAxisWords;
    ToolRecord tool;
    ToolLengthRecord lengthRecord;
    ArborRecord arbor;
    ToolOptFeedRecord optFeed;
    float currentToolLength;
    double rotaryRadii[2], previousRadii[2];
};

void SaveState(SavedPathState* s)
{
    s->spindleTool = g_SpindleToolNumber;
    s->selectedTool = g_SelectedToolNumber;
    s->workOffsetIndex = g_WorkOffsetIndex;
    s->runEnded = g_RunEnded;
    s->previousTool = g_PreviousTool;
    s->zTurnAngle = g_ZTurnAngle;
    s->startPoint = g_NcStartPoint;
    s->activeWorkOffset = g_ActiveWorkOffset;
    s->controlPoint = g_ControlPoint;
    s->machinePosition = g_MachinePosition;
    s->runStart = g_RunStartMachinePosition;
    s->machineAxisWords = g_MachineAxisWords;
    s->tool = g_CurrentTool;
    s->lengthRecord = g_CurrentToolLengthRecord;
    s->arbor = g_CurrentArbor;
    s->optFeed = g_CurrentToolOptFeed;
    s->currentToolLength = g_CurrentToolLength;
    for (int k = 0; k < 2; ++k) {
        s->rotaryRadii[k] = g_RotaryRadii[k];
        s->previousRadii[k] = g_PrevRotaryRadii[k];
    }
}

void RestoreState(const SavedPathState& s)
{
    g_SpindleToolNumber = s.spindleTool;
    g_SelectedToolNumber = s.selectedTool;
    g_RunEnded = s.runEnded;
    g_PreviousTool = s.previousTool;
    g_ZTurnAngle = s.zTurnAngle;
    g_NcStartPoint = s.startPoint;
    g_ActiveWorkOffset = s.activeWorkOffset;
    g_ControlPoint = s.controlPoint;
    g_MachinePosition = s.machinePosition;
    g_RunStartMachinePosition = s.runStart;
    g_MachineAxisWords = s.machineAxisWords;
    g_CurrentTool = s.tool;
    g_CurrentToolLengthRecord = s.lengthRecord;
    g_CurrentArbor = s.arbor;
    g_CurrentToolOptFeed = s.optFeed;
    g_CurrentToolLength = s.currentToolLength;
    for (int k = 0; k < 2; ++k) {
        g_RotaryRadii[k] = s.rotaryRadii[k];
        g_PrevRotaryRadii[k] = s.previousRadii[k];
    }
}

// How the list being compiled draws (list 31 or 32), and what was last put into it.
struct PathPen {
    int interpolateRotary;
    int stipple;  // -1 not set yet, else whether GL_LINE_STIPPLE is on
};

const float* LineColour(const PathPen& pen)
{
    if (!pen.interpolateRotary) return g_TopPath2Material.rgba;
    if (g_TopPathColourSpecified) return g_TopPathMaterial.rgba;
    const int p = g_CurrentToolPenIndex >= 0 && g_CurrentToolPenIndex < PEN_COLOUR_COUNT ? g_CurrentToolPenIndex : 0;
    return g_PenMaterials[p].rgba;
}

// Whether the current tool's moves leave vertices (the rapid test is the caller's).
int PenShowsPath()
{
    if (g_TopPathColourSpecified) return 1;
    const int p = g_CurrentToolPenIndex;
    return p >= 0 && p < PEN_COLOUR_COUNT && g_PenColourFlags2[p] != 0;
}

void SetStipple(PathPen* pen, int on)
{
    if (pen->stipple == on) return;
    pen->stipple = on;
    if (on) {
        GlEnable(UI_GL_LINE_STIPPLE);
        GlLineStipple(1, 0xF0F0);
    } else {
        GlDisable(UI_GL_LINE_STIPPLE);
    }
}

void EmitTip(const double* tip) { GlVertex3d(tip[0] / g_SceneScale, tip[1] / g_SceneScale, tip[2] / g_SceneScale); }

// The tool tip at control point cp, with the machine position the run keeps (which stays as it is).
void TipOfControlPoint(const AxisPosition& cp, double* tip)
{
    const AxisPosition machine = g_MachinePosition;
    double axis[3];
    ComputeMachinePositionForBlockA(&cp, &g_MachinePosition, tip, axis);
    g_MachinePosition = machine;
}

// 1 once the path made another tool current: the spindle tool is made current again at the end.
int s_ToolChanged = 0;

// Whether every sub-step of the move leaves a vertex: on a straight move without a rotary turn (or in
// list 32 on any rapid or linear move) the sub-steps between its ends lie on the segment between them.
int DrawsEverySubStep(const PathPen& pen, const MovePlan& plan)
{
    const int kind = g_MotionKind;
    if (!pen.interpolateRotary && (kind == MOTION_RAPID || kind == MOTION_LINEAR)) return 0;
    return kind == MOTION_ARC_CW || kind == MOTION_ARC_CCW || plan.increments[AXIS_ROTARY1] != 0.0 ||
           plan.increments[AXIS_ROTARY2] != 0.0 || g_CylindricalInterpolationOn || plan.toolAxisFrame;
}

// One planned move (not a NURBS block): the tip at its start, then at its sub-steps as the run places
// them (ComputeStepPosition), every one or the last only.
void DrawMove(const PathPen& pen, const MovePlan& plan, int visible)
{
    double tip[3];
    if (plan.machineMove) {
        double axis[3];
        ApplyForwardKinematics(&g_RunStartMachinePosition, tip, axis);
    } else {
        TipOfControlPoint(plan.start, tip);
    }
    if (visible && g_ShowConstructionPoints) {
        GlBegin(UI_GL_POINTS);
        GlColor3fv(g_ConstructionMaterial.rgba);
        EmitTip(tip);
        GlEnd();
    }
    if (visible) {
        GlBegin(UI_GL_LINE_STRIP);
        GlColor3fv(LineColour(pen));
        EmitTip(tip);
    }
    const int n = plan.n;
    for (int k = DrawsEverySubStep(pen, plan) ? 1 : n; k <= n; ++k) {
        ComputeStepPosition(plan, k);
        if (visible) EmitTip(g_ToolTipPoint);
    }
    if (visible) GlEnd();
}

// A NURBS block, span by span as the run steps it.
void DrawNurbsBlock(const PathPen& pen, int visible)
{
    if (visible) {
        double tip[3];
        TipOfControlPoint(g_NcMoveStart, tip);
        GlBegin(UI_GL_LINE_STRIP);
        GlColor3fv(LineColour(pen));
        EmitTip(tip);
    }
    for (int j = g_NurbsOrder - 1; j < g_NurbsPointCount; ++j) {
        double length = 0.0;
        const int m = CountNurbsSpanSteps(j, &length);
        for (int i = 1; i <= m; ++i) {
            ComputeNurbsStepPosition(j, i, m);
            if (visible) EmitTip(g_ToolTipPoint);
        }
        if (g_RunEnded || LoadRunFlag(g_AbortRequest)) break;
    }
    if (visible) GlEnd();
    g_MotionKind = MOTION_RAPID;
}

// The block loop, from the reset interpreter to the end of the input, an alarm or the abort key: each
// block through the run's block step, its moves drawn where the run cuts them.
void DrawBlocks(PathPen* pen)
{
    // The block the interpreter handed out last (the UI thread's own record).
    NcMotion motion = {};
    while (g_NcRunState < NC_RUN_FINISHED) {
        FetchNextMotion(&motion);
        if (motion.alarm > 0) {
            g_RunEnded = 1;
            break;
        }
        if (!motion.programStarted || motion.eorBlock) continue;
        MovePlan plan;
        const int step = TakeBlockStep(BLOCK_DRIVER_PATH, &motion, &plan);
        if (plan.toolLoaded) s_ToolChanged = 1;
        UpdateNcProgress(0);
        if (step == BLOCK_STEP_END_RUN) break;
        if (step != BLOCK_STEP_MOVE && step != BLOCK_STEP_NURBS) continue;
        const int rapid = motion.kind == MOTION_RAPID;
        SetStipple(pen, rapid && !g_PathShiftHeld);
        const int visible = PenShowsPath() && !(rapid && g_PathShiftHeld);
        if (step == BLOCK_STEP_NURBS) {
            DrawNurbsBlock(*pen, visible);
        } else {
            DrawMove(*pen, plan, visible);
        }
        PlanFromMachinePosition();
        if (LoadRunFlag(g_AbortRequest) || g_RunEnded) break;
    }
}

}  // namespace

void DrawToolPath(int interpolateRotary)
{
    SavedPathState saved;
    SaveState(&saved);
    // The interpreter's resets and plane ends ask for the axis triad; the state they change is put back.
    const unsigned char rebuildTriad = g_RebuildAxisTriad;
    g_RotaryRadii[0] = g_RotaryRadii[1] = 1.0;
    g_PrevRotaryRadii[0] = g_PrevRotaryRadii[1] = 1.0;
    g_RunEnded = 0;
    s_ToolChanged = 0;
    if (g_RunFromMemory) IndexNcFile();
    if (!GetFileLastWriteTime(g_NcFilePath, &g_ToolPathFileTime)) ClearFileTime(&g_ToolPathFileTime);
    BeginNcProgress(g_MainWindow, g_NcFilePath, "パス表示", "Draw Path");
    if (g_ShowConstructionPoints) GlPointSize(3.0f);

    ResetInterpreterState();
    UpdateCurrentMachinePosition();
    PlanFromMachinePosition();

    const int opened = OpenNcInput();
    PathPen pen = {interpolateRotary, -1};
    // A file that cannot be read leaves the path empty.
    if (opened) DrawBlocks(&pen);
    GlDisable(UI_GL_LINE_STIPPLE);

    CloseNcInput(opened);
    RestoreState(saved);
    ResetInterpreterState();
    if (s_ToolChanged) SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);
    g_WorkOffsetIndex = saved.workOffsetIndex;
    g_ActiveWorkOffset = saved.activeWorkOffset;
    g_ControlPoint = saved.controlPoint;
    g_NcStartPoint = saved.startPoint;
    UpdateCurrentMachinePosition();
    g_RebuildAxisTriad = rebuildTriad;
    EndNcProgress();
}

int CanCompileToolPath() { return LoadRunFlag(g_RunMode) == RUN_IDLE && g_RunHold == RUN_HOLD_NONE; }

// The tool path: the NC program run once more through the interpreter, without cutting, from the
// start point, every move emitted as GL primitives into the list being compiled (list 31 with rotary
// moves interpolated, list 32 with straight moves as single segments). The machine, tool and work
// offset state it moves through is saved first and put back at the end. UI thread, inside a paint.
#include "view/tool_path.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/work_coordinates.h"
#include "machine_setup/machine/forward_kinematics.h"
#include "machine_setup/machine/inverse_kinematics.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/stroke_limits.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_length_reference.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/block_end_position.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/nc_line_reader.h"
#include "nc/nurbs.h"
#include "nc/reader_plugin.h"
#include "nc/stop_blocks.h"
#include "nc/subprograms.h"
#include "nc/tilted_planes.h"
#include "platform/os/paths.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/check_flags.h"
#include "simulation/move_stepping.h"
#include "simulation/run_state.h"
#include "simulation/simulation_thread.h"
#include "simulation/reports/tool_length_results.h"
#include "view/progress_display.h"
#include "view/scene_materials.h"
#include "view/view_camera.h"
#include "work_model/files/file_routines.h"
#include "work_model/work_values.h"

int g_PathShiftHeld = 0;
FileTime g_ToolPathFileTime = {0, 0};

namespace {

// What drawing the path moves through and gives back.
struct SavedPathState {
    int spindleTool, selectedTool, workOffsetIndex, runEnded;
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

int IsArc(int kind)
{
    return kind == MOTION_ARC_CW || kind == MOTION_ARC_CCW;
}

int TakesShortestWay(int axis)
{
    return axis == AXIS_ROTARY1 ? g_Rotary1Shortest : g_Rotary2Shortest;
}

double RotaryDelta(int axis, double a, double b)
{
    return TakesShortestWay(axis) ? DiffRotaryAngle(a, b) : b - a;
}

void WrapIntoAxisRange(int axis, double* angle)
{
    if (!TakesShortestWay(axis) || g_StrokeLimitSetCount <= 0 || !g_StrokeLimits[0].enabled[axis]) return;
    WrapAngleIntoRange(angle, g_StrokeLimits[0].range[2 * axis], g_StrokeLimits[0].range[2 * axis + 1]);
}

// How the list being compiled draws (list 31 or 32), and what was last put into it.
struct PathPen {
    int interpolateRotary;
    int stipple;          // -1 not set yet, else whether GL_LINE_STIPPLE is on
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

void EmitTip(const double* tip)
{
    GlVertex3d(tip[0] / g_SceneScale, tip[1] / g_SceneScale, tip[2] / g_SceneScale);
}

// The tool tip of control point cp with the machine position the run keeps.
void TipOfControlPoint(const AxisPosition& cp, double* tip)
{
    double axis[3];
    ComputeMachinePositionForBlockA(&cp, &g_MachinePosition, tip, axis);
}

// 1 once the path made another tool current: the spindle tool is made current again at the end.
int s_ToolChanged = 0;

// The tool change of the block, as a run makes it: a swap (WAIT2 with M6 and a tool call), a full
// change (DIRECT, or M6), or only the pre-selection.
void ChangeTool()
{
    if (g_CommandedToolNumber < 0 || g_ToolChangeRouteSteps > 0) return;
    const int m6 = g_LastMCode == 6;
    const int commanded = g_CommandedToolNumber;
    const int swap = g_AtcType == ATC_WAIT2 && m6 && g_ToolCallNumber >= 0;
    const int direct = !swap && (g_AtcType == ATC_DIRECT || m6 || g_AtcType < ATC_WAIT);
    if (!swap && !direct) {
        g_SelectedToolNumber = commanded;
        return;
    }
    if (direct) g_SelectedToolNumber = commanded;
    WriteToolLengthResult();
    g_ToolContactState = CONTACT_RAPID_OR_TOOL_CHANGE;
    g_SpindleToolNumber = swap ? g_SelectedToolNumber : commanded;
    SelectCurrentTool(g_SpindleToolNumber, g_WorkPitch);
    s_ToolChanged = 1;
    if (swap) {
        g_SelectedToolNumber = commanded;
    } else {
        g_CommandedToolNumber = -1;
        if (g_DialectHeidenhain || g_DialectSiemens) ComputeToolLengthReference();
        ++g_MachineStepCount;
    }
    ApplyForwardKinematics(&g_MachinePosition, g_ToolTipPoint, g_ToolAxisVector);
}

// Tool-centre vector mode: the rotary angles of sub-step k from the tool axis the path frame gives.
void FollowToolAxisFrame(AxisPosition* cp, const double* direction, double frameStep, int k)
{
    double d[3] = {direction[0], direction[1], direction[2]};
    double toolAxis[3];
    ComputePathPointToolFrame(cp->axis, frameStep, k, d, toolAxis);
    if (!(toolAxis[0] * toolAxis[0] + toolAxis[1] * toolAxis[1] + toolAxis[2] * toolAxis[2] > 0.0)) return;
    const double previous[2] = {g_MachinePosition.axis[AXIS_ROTARY1], g_MachinePosition.axis[AXIS_ROTARY2]};
    const int ranges[2] = {g_Rotary1RangeGiven, g_Rotary2RangeGiven};
    double angles[2] = {0.0, 0.0};
    if (!SolveInverseKinematics(toolAxis, previous, ranges, g_Rotary1Range, g_Rotary2Range, angles)) return;
    cp->axis[AXIS_ROTARY1] = angles[0] - g_ActiveWorkOffset.axis[AXIS_ROTARY1];
    cp->axis[AXIS_ROTARY2] = angles[1] - g_ActiveWorkOffset.axis[AXIS_ROTARY2];
}

// One move of the block (not a NURBS block): its length, sub-steps and vertices.
void DrawMove(PathPen* pen, int visible)
{
    const int kind = g_MotionKind;
    const int code = g_LastGCode;
    const int machineMove = g_MachineCoordinateBlock || code == GCODE_TOOL_AXIS_CONTROL ||
                            code == GCODE_TOOL_AXIS_CONTROL_TIP_KEPT || g_ReferenceReturnPhase == 2;
    AxisPosition delta = g_MoveDelta;
    double length;
    if (machineMove) {
        for (int a = 0; a < 3; ++a) delta.axis[a] = g_MachineAxisWords.axis[a] - g_RunStartMachinePosition.axis[a];
        for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) {
            delta.axis[a] = RotaryDelta(a, g_RunStartMachinePosition.axis[a], g_MachineAxisWords.axis[a]);
        }
        ComputeToolAxisOfPosition(&g_RunStartMachinePosition, g_PrevRotaryRadii);
        ComputeToolAxisOfPosition(&g_MachineAxisWords, g_RotaryRadii);
        length = MeasureStraightMoveLength(&delta, g_PrevRotaryRadii, g_RotaryRadii);
    } else if (IsArc(kind)) {
        const double h = delta.axis[g_PlaneNormalAxis];
        length = std::sqrt(g_ArcLength * g_ArcLength + h * h);
    } else {
        length = MeasureStraightMoveLength(&delta, g_PrevRotaryRadii, g_RotaryRadii);
    }
    if (!(length >= g_LengthInputTolerance) && !machineMove && !g_RotaryFollowState && !g_RotaryFollowMode) return;

    int n = CountMoveSubSteps(length, g_MovePitch);
    if (!pen->interpolateRotary && (kind == MOTION_RAPID || kind == MOTION_LINEAR)) n = 1;
    g_StepLength = length / n;
    double step[AXIS_POSITION_COUNT];
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) step[a] = delta.axis[a] / n;
    double angleStep = 0.0;
    if (IsArc(kind) && !machineMove) angleStep = (kind == MOTION_ARC_CW ? -g_FeedValues[1] : g_FeedValues[1]) / n;
    const int toolAxisFrame = g_ToolCentreMode == 2 && !machineMove &&
                              (g_TclVectorInterpolation || g_SecondRotationAngle != 0.0 || g_PlaneRotationAngle != 0.0);
    double direction[3] = {0.0, 0.0, 0.0};
    double frameStep = 0.0;
    if (toolAxisFrame) {
        for (int a = 0; a < 3; ++a) g_StepAxisIncrements[a] = g_ToolAxisChange[a] / n;
        frameStep = (g_PlaneRotationAngle - g_SecondRotationAngle) / n;
        const double size = std::sqrt(delta.axis[0] * delta.axis[0] + delta.axis[1] * delta.axis[1] +
                                      delta.axis[2] * delta.axis[2]);
        if (!IsArc(kind) && size > 0.0) {
            for (int a = 0; a < 3; ++a) direction[a] = delta.axis[a] / size;
        }
    }

    double tip[3];
    const AxisPosition start = g_NcMoveStart;
    const AxisPosition machineStart = g_RunStartMachinePosition;
    if (machineMove) {
        double axis[3];
        ApplyForwardKinematics(&machineStart, tip, axis);
    } else {
        TipOfControlPoint(start, tip);
    }
    if (visible && g_ShowConstructionPoints) {
        GlBegin(UI_GL_POINTS);
        GlColor3fv(g_ConstructionMaterial.rgba);
        EmitTip(tip);
        GlEnd();
    }
    if (visible) {
        GlBegin(UI_GL_LINE_STRIP);
        GlColor3fv(LineColour(*pen));
        EmitTip(tip);
    }
    const int everyStep = IsArc(kind) || step[AXIS_ROTARY1] != 0.0 || step[AXIS_ROTARY2] != 0.0 ||
                          g_CylindricalInterpolationOn || toolAxisFrame;
    AxisPosition end = g_NcMoveEnd;
    for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) {
        if (TakesShortestWay(a)) end.axis[a] = start.axis[a] + delta.axis[a];
        WrapIntoAxisRange(a, &end.axis[a]);
    }
    for (int i = everyStep ? 1 : n; i <= n; ++i) {
        if (machineMove) {
            AxisPosition m = g_MachineAxisWords;
            if (i < n) {
                for (int a = 0; a < AXIS_POSITION_COUNT; ++a) m.axis[a] = machineStart.axis[a] + i * step[a];
            }
            double axis[3];
            if (code == GCODE_TOOL_AXIS_CONTROL_TIP_KEPT && i < n) {
                const double angles[2] = {m.axis[AXIS_ROTARY1], m.axis[AXIS_ROTARY2]};
                ApplyForwardKinematics(&m, tip, axis);
                ApplyForwardKinematicsForAngles(tip, angles, m.axis);
            }
            g_MachinePosition = m;
            ApplyForwardKinematics(&m, tip, axis);
        } else {
            AxisPosition cp = end;
            if (i < n) {
                if (IsArc(kind)) {
                    const double t = static_cast<double>(i) / n;
                    const double r = (1.0 - t) * g_ArcStartRadius + t * g_ArcEndRadius;
                    const double c = std::cos(i * angleStep), s = std::sin(i * angleStep);
                    const int a1 = g_PlaneAxis1, a2 = g_PlaneAxis2, an = g_PlaneNormalAxis;
                    const double* u = g_ArcStartDirection;
                    cp.axis[a1] = g_MoveArcCentre[a1] + r * (u[a1] * c - u[a2] * s);
                    cp.axis[a2] = g_MoveArcCentre[a2] + r * (u[a2] * c + u[a1] * s);
                    cp.axis[an] = start.axis[an] + i * step[an];
                } else {
                    for (int a = 0; a < 3; ++a) cp.axis[a] = start.axis[a] + i * step[a];
                }
                for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) cp.axis[a] = start.axis[a] + i * step[a];
            }
            if (toolAxisFrame) FollowToolAxisFrame(&cp, direction, frameStep, i);
            TipOfControlPoint(cp, tip);
        }
        if (visible) EmitTip(tip);
    }
    if (g_ToolCentreMode != 0 && !machineMove) {
        const double angles[2] = {g_MachinePosition.axis[AXIS_ROTARY1], g_MachinePosition.axis[AXIS_ROTARY2]};
        ApplyForwardKinematicsForAngles(tip, angles, g_MachinePosition.axis);
    }
    if (visible) GlEnd();
}

// A NURBS block, span by span as the run steps it: each knot span of length divided by the move pitch,
// the curve point at equal parameter steps (the last exactly on the span's end knot) settled as a
// block end.
void DrawNurbsBlock(const PathPen& pen, int visible)
{
    double tip[3];
    if (visible) {
        TipOfControlPoint(g_NcMoveStart, tip);
        GlBegin(UI_GL_LINE_STRIP);
        GlColor3fv(LineColour(pen));
        EmitTip(tip);
    }
    const int order = g_NurbsOrder;
    for (int j = order - 1; j < g_NurbsPointCount; ++j) {
        const double* knots = g_NurbsCurve.knots;
        if (!(knots[j] < knots[j + 1])) continue;
        const int n = CountMoveSubSteps(MeasureNurbsSpan(j), g_MovePitch);
        for (int k = 1; k <= n; ++k) {
            const double t = k == n ? knots[j + 1] : knots[j] + k * (knots[j + 1] - knots[j]) / n;
            EvaluateNurbsPoint(order, g_NurbsPointCount, knots, j, t, g_NcTargetPosition.axis);
            FinishBlockPosition();
            TipOfControlPoint(g_NcMoveEnd, tip);
            if (visible) EmitTip(tip);
        }
        if (g_RunEnded || LoadRunFlag(g_AbortRequest)) break;
    }
    if (visible) GlEnd();
    g_MotionKind = MOTION_RAPID;
}

// Whether the block moves at all (a block that does not is not drawn).
int BlockMoves()
{
    const int code = g_LastGCode;
    if (g_MachineCoordinateBlock || code == GCODE_TOOL_AXIS_CONTROL || code == GCODE_TOOL_AXIS_CONTROL_TIP_KEPT ||
        g_ReferenceReturnPhase == 2) {
        return 1;
    }
    if (IsArc(g_MotionKind)) return g_ArcLength > 0.0;
    if (g_MotionKind == MOTION_NURBS_SPAN) return 1;
    for (double d : g_MoveDelta.axis) {
        if (d != 0.0) return 1;
    }
    return 0;
}

// The block loop, from the reset interpreter to the end of the input, an alarm or the abort key.
void DrawBlocks(PathPen* pen)
{
    while (g_NcRunState < NC_RUN_FINISHED) {
        FetchNextMotion();
        if (g_NcAlarmCode > 0) {
            g_RunEnded = 1;
            break;
        }
        if (!g_ProgramStarted || g_EorBlock) continue;
        ChangeTool();
        const int moves = SettleBlockPosition();
        UpdateNcProgress(0);
        if (!moves) continue;
        ComputeToolAxisOfPosition(&g_MachineAxisWords, g_RotaryRadii);
        if (g_LastGCode == GCODE_TILTED_PLANE || g_LastGCode == GCODE_ROTARY_FOLLOW) {
            AxisPosition delta = {};
            if (SettleTiltedPlaneBlock(&delta)) continue;   // the block only takes the plane
        }
        for (int a = 0; a < 3; ++a) g_MoveDelta.axis[a] = g_NcMoveEnd.axis[a] - g_NcMoveStart.axis[a];
        for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) {
            g_MoveDelta.axis[a] = RotaryDelta(a, g_NcMoveStart.axis[a], g_NcMoveEnd.axis[a]);
        }
        if (!BlockMoves()) continue;
        const int rapid = g_MotionKind == MOTION_RAPID;
        SetStipple(pen, rapid && !g_PathShiftHeld);
        g_ControlPoint = g_NcMoveEnd;
        for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) {
            if (TakesShortestWay(a)) g_ControlPoint.axis[a] = g_NcMoveStart.axis[a] + g_MoveDelta.axis[a];
            WrapIntoAxisRange(a, &g_ControlPoint.axis[a]);
        }
        if (g_NcAlarmCode > 0) {
            g_RunEnded = 1;
            break;
        }
        const int visible = PenShowsPath() && !(rapid && g_PathShiftHeld);
        if (g_MotionKind == MOTION_NURBS_SPAN) {
            DrawNurbsBlock(*pen, visible);
        } else if (!(rapid && g_IgnoreG00)) {
            DrawMove(pen, visible);
        }
        g_RunStartMachinePosition = g_MachineAxisWords = g_MachinePosition;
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
    g_RunStartMachinePosition = g_MachinePosition;
    g_MachineAxisWords = g_MachinePosition;

    int opened = 0;
    if (g_NcFile != nullptr) {
        std::fclose(g_NcFile);
        g_NcFile = nullptr;
    }
    if (g_ActiveReaderPlugin < 0) {
        g_NcFile = OpenFile(g_NcFilePath, "rb");
        opened = g_NcFile != nullptr;
        if (GetDriveAndDirectory(g_NcFilePath, g_SubprogramFolder, sizeof g_SubprogramFolder) != 1) {
            g_SubprogramFolder[0] = '\0';
        }
    } else {
        opened = StartNcReadPlugin();
    }
    PathPen pen = {interpolateRotary, -1};
    // A file that cannot be read leaves the path empty.
    if (opened) DrawBlocks(&pen);
    GlDisable(UI_GL_LINE_STIPPLE);

    if (g_ActiveReaderPlugin < 0) {
        if (g_NcFile != nullptr) std::fclose(g_NcFile);
        g_NcFile = nullptr;
    } else if (opened) {
        CloseNcReadPlugin();
    }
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

int CanCompileToolPath()
{
    return LoadRunFlag(g_RunMode) == RUN_IDLE && g_RunHold == RUN_HOLD_NONE;
}

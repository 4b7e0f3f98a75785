// The block step: the block the interpreter handed out turned into the machine moves of the tool, one
// way for the run and the tool path display: the tool change, the blocks settled before their move, the
// planning of the move (its rotary route, length and sub-steps) and the position of every sub-step.
#include "simulation/block_step.h"

#include <cmath>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/forward_kinematics.h"
#include "machine_setup/machine/inverse_kinematics.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/rotary_route.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/tools/tool_length_reference.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/block_end_position.h"
#include "nc/block_tool_change.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/nc_alarm_record.h"
#include "nc/nc_alarms.h"
#include "nc/nurbs.h"
#include "platform/os/angles.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/check_flags.h"
#include "simulation/run_display.h"
#include "simulation/run_state.h"
#include "simulation/simulation_thread.h"
#include "simulation/reports/tool_length_results.h"
#include "work_model/geometry.h"
#include "work_model/work_values.h"

namespace {

// More sub-steps than this in one move means an absurd length or pitch; the move is cut in this many.
const double kMaxSubSteps = 1e8;

int IsArc(int kind) { return kind == MOTION_ARC_CW || kind == MOTION_ARC_CCW; }

// The interpreter's positions (move start and end, previous and target) taken again from where the
// machine stands, less the active work offset. Called when a coordinate shift ends (G354) or when a
// tool-length shift is pending while one holds: the interpreter's own positions then no longer match
// the machine, and the next move must start where the tool is.
void ResynchroniseFromMachine()
{
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        g_NcMoveStart.axis[a] = g_MachinePosition.axis[a] - g_ActiveWorkOffset.axis[a];
    }
    g_NcMoveEnd = g_NcPreviousPosition = g_NcTargetPosition = g_NcMoveStart;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        g_MachinePosition.axis[a] = g_ActiveWorkOffset.axis[a] + g_NcMoveStart.axis[a];
    }
    PlanFromMachinePosition();
    g_PendingToolLengthShift = 0.0;
}

// A rotation cancel while the rotation is already off: the move starts where the machine stands and
// ends shifted along the tool by the difference between the tool's length and the length the program
// refers to, so the cancel block moves the tool only by that difference.
void RederiveAfterRotationCancel()
{
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        g_NcMoveStart.axis[a] = g_MachinePosition.axis[a] - g_ActiveWorkOffset.axis[a];
    }
    g_MachineAxisWords = g_MachinePosition;
    const double d = g_ToolLength - g_CurrentToolLength;
    g_NcMoveEnd = g_NcMoveStart;
    if (g_ToolDirectionTilted) {
        for (int a = 0; a < 3; ++a) g_NcMoveEnd.axis[a] = g_NcMoveStart.axis[a] - d * g_ToolDirection[a];
    } else {
        g_NcMoveEnd.axis[AXIS_Z] = g_NcMoveStart.axis[AXIS_Z] - d;
    }
    g_NcTargetPosition = g_NcMoveEnd;
    if (g_AutomaticToolOffset) {
        g_NcTargetPosition.axis[AXIS_X] -= g_HeadTipOffset[0];
        g_NcTargetPosition.axis[AXIS_Z] -= g_HeadTipOffset[2];
    } else if (g_ToolLengthCompOn && g_ToolAxisIndex >= 0 && g_ToolAxisIndex < 3) {
        g_NcTargetPosition.axis[g_ToolAxisIndex] -= g_ToolLengthOffset;
    }
    g_RotaryFollowMode = 0;
    g_RebuildAxisTriad = 1;
    if (!IsFrameMinimised()) DrawAxisLabelColumn();
}

// HEIDENHAIN "PLANE RESET TURN": after the reset the block turns the rotary axes to 0, the tool
// standing where it is in the machine. Returns 1 when they turn (the block goes on to its move), 0
// when they stand at 0 already.
int TurnRotaryAxesToZero()
{
    int turns = 0;
    for (int a = 0; a < 3; ++a) g_NcMoveStart.axis[a] = g_NcMoveEnd.axis[a];
    for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) {
        if (g_NcMoveStart.axis[a] != 0.0) turns = 1;
        g_NcMoveEnd.axis[a] = 0.0;
        g_NcTargetPosition.axis[a] = 0.0;
        g_NcCommandedPosition.axis[a] = 0.0;
    }
    return turns && g_MachineKind != MACHINE_NONE;
}

// Tool-centre control switched on: the move starts at the control point with the tool length applied
// along the tool axis, and the rotary angles shown start from zero.
void StartToolCentreControl(const NcMotion& motion)
{
    g_RotaryDisplayAngles[0] = g_RotaryDisplayAngles[1] = 0.0;
    ApplyToolLengthCorrection(g_ToolTipPoint, g_ToolAxisVector);
    for (int a = 0; a < 3; ++a) g_NcMoveStart.axis[a] = g_ControlPoint.axis[a];
    if (!IsFrameMinimised()) DrawAxisLabelColumn();
    g_ToolCentreOn = 0;
    if (!motion.targetChanged) g_NcMoveEnd = g_NcTargetPosition = g_NcMoveStart;
}

int IsRotationCancelCode(int code)
{
    return code == GCODE_ROTATION_CANCEL || code == GCODE_ROTARY_FOLLOW_CANCEL ||
           (g_DialectCode == DIALECT_OSP && code == GCODE_OSP_ROTATION_CANCEL);
}

// The angle a rotary axis starts its move from. A shortest-way move ends at its start plus the turn
// (350 + 20 = 370 where the program says 10), so the next move goes on from the angle the axis
// reached, when that is the program's start angle up to whole turns: the same double on both sides,
// where the program's angle would move the tool by the rounding of a turn.
double RotaryMoveStart(int axis)
{
    const double start = g_NcMoveStart.axis[axis];
    if (!TakesShortestWay(axis)) return start;
    const double reached = g_ControlPoint.axis[axis];
    return std::fabs(std::remainder(reached - start, 360.0)) < 1e-9 ? reached : start;
}

// Tool-centre vector mode: the tool axis of sub-step k, from the block's start axis, its per-step
// change and the turn about the path, solved for rotary angles; the control point's rotary values
// are those angles less the work offset's rotary parts. No solution keeps the rotary values as they
// are (the interpreter raised the tool-axis alarm for the block already).
void InterpolateToolAxisFrame(const MovePlan& p, int k)
{
    double direction[3] = {p.direction[0], p.direction[1], p.direction[2]};
    double toolAxis[3];
    ComputePathPointToolFrame(g_ControlPoint.axis, p.frameAngleStep, k, direction, toolAxis);
    if (!(toolAxis[0] * toolAxis[0] + toolAxis[1] * toolAxis[1] + toolAxis[2] * toolAxis[2] > 0.0)) return;
    for (int a = 0; a < 3; ++a) g_ToolAxisVector[a] = toolAxis[a];
    const double previous[2] = {g_MachinePosition.axis[AXIS_ROTARY1], g_MachinePosition.axis[AXIS_ROTARY2]};
    const int ranges[2] = {g_Rotary1RangeGiven, g_Rotary2RangeGiven};
    double angles[2] = {0.0, 0.0};
    if (!SolveInverseKinematics(toolAxis, previous, ranges, g_Rotary1Range, g_Rotary2Range, angles)) return;
    g_ControlPoint.axis[AXIS_ROTARY1] = angles[0] - g_ActiveWorkOffset.axis[AXIS_ROTARY1];
    g_ControlPoint.axis[AXIS_ROTARY2] = angles[1] - g_ActiveWorkOffset.axis[AXIS_ROTARY2];
}

// Sub-step k of a program-coordinate move into g_ControlPoint (and g_ZTurnAngle).
void InterpolateProgramPoint(const MovePlan& p, int k)
{
    if (k == p.n) {
        g_ControlPoint = p.end;
        g_ZTurnAngle = g_SpindleAxisPosition;
        if (p.toolAxisFrame) {
            InterpolateToolAxisFrame(p, k);
            for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) WrapIntoAxisRange(a, &g_ControlPoint.axis[a]);
        }
        return;
    }
    const NcMotion& m = *p.motion;
    if (IsArc(m.kind)) {
        const double t = static_cast<double>(k) / p.n;
        const double r = (1.0 - t) * m.arcStartRadius + t * m.arcEndRadius;
        const double angle = k * p.angleStep;
        const double c = std::cos(angle), s = std::sin(angle);
        const int a1 = m.planeAxes[0], a2 = m.planeAxes[1], an = m.planeAxes[2];
        const double* u = m.arcStartDirection;
        g_ControlPoint.axis[a1] = m.centre[a1] + r * (u[a1] * c - u[a2] * s);
        g_ControlPoint.axis[a2] = m.centre[a2] + r * (u[a2] * c + u[a1] * s);
        g_ControlPoint.axis[an] = p.start.axis[an] + k * p.increments[an];
    } else {
        for (int a = 0; a < 3; ++a) g_ControlPoint.axis[a] = p.start.axis[a] + k * p.increments[a];
    }
    g_ZTurnAngle = g_SpindleAxisPrevious + k * p.spindleAxisStep;
    if (p.toolAxisFrame) {
        InterpolateToolAxisFrame(p, k);
    } else {
        for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a)
            g_ControlPoint.axis[a] = p.start.axis[a] + k * p.increments[a];
    }
    for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) WrapIntoAxisRange(a, &g_ControlPoint.axis[a]);
}

void InterpolateMachinePoint(const MovePlan& p, int k)
{
    if (k == p.n) {
        g_MachinePosition = g_MachineAxisWords;
        return;
    }
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        g_MachinePosition.axis[a] = g_RunStartMachinePosition.axis[a] + k * p.increments[a];
    }
}

}  // namespace

int BlockChangesTool(const NcMotion& motion) { return motion.commandedTool >= 0 && motion.routeSteps <= 0; }

namespace {

// The block's tool change, of the kind and with the tool numbers the data check takes too
// (BlockToolChangeKind, MountBlockTool: a swap, a direct change or only the pre-selection). A change
// writes the outgoing tool's length result,
// makes the tool current, renews the tool tip from the machine position and, when the tool has a place
// in a mounted set (g_ToolLayoutFlags), marks the change so that the next move starts from the new
// tool's place (g_ToolChangeInProgress, g_PreviousTool). For the run also the tool panel, the per-step
// snapshot of the step that ends, a tool the tool table refuses and the step's tool. Tool 0 empties the
// spindle: no tool cuts, the heads are checked where the spindle nose is. Returns 1 when a tool went
// into the spindle (or the spindle was emptied).
int ChangeBlockTool(int driver, const NcMotion& motion)
{
    if (!BlockChangesTool(motion)) return 0;
    const int run = driver == BLOCK_DRIVER_RUN;
    const int kind = BlockToolChangeKind();  // the data check's rule too (nc/block_tool_change.h)
    if (kind == TOOL_CHANGE_PRESELECT) {
        const int changed = g_SelectedToolNumber != g_CommandedToolNumber;
        MountBlockTool(kind);
        if (!run) return 0;
        if (changed && !IsFrameMinimised() && g_ShowToolPanel) {
            StoreRunFlag(g_ToolDialogRefresh, 2);
            RepaintToolPanel();
        }
        SetStepTool();
        return 0;
    }
    const int incoming = BlockIncomingTool(kind);
    if (incoming >= 0 && incoming < TOOL_LAYOUT_SLOTS && g_ToolLayoutFlags[incoming]) {
        const int s = g_SpindleToolNumber;
        if (s == 0 || (s > 0 && s < TOOL_LAYOUT_SLOTS && g_ToolLayoutFlags[s])) g_ToolChangeInProgress = 1;
        g_PreviousTool = s;
    }
    WriteToolLengthResult();
    g_ToolContactState = CONTACT_RAPID_OR_TOOL_CHANGE;
    if (run) SavePerStepSnapshot();
    // Tool 0 empties the spindle (T0 M6, TOOL CALL 0): no tool, nothing to refuse, unless it stands
    // for a tool name no tool has.
    const int emptied = incoming == 0 && g_UnknownToolName[0] == '\0';
    if (MountBlockTool(kind) != 1 && run && !emptied) NoteRefusedTool(incoming);
    ApplyForwardKinematics(&g_MachinePosition, g_ToolTipPoint, g_ToolAxisVector);
    if (run) RepaintToolPanel();
    if (run) SetStepTool();
    return 1;
}

// The blocks that change coordinates or modes, settled before the move: G92, G68, rotation cancels,
// coordinate shifts, tool centre control switched on or off, polar and cylindrical switches, plane
// codes; every other block's end position (FinishBlockPosition), with a mounted set's change of place.
// Returns 1 when the block goes on to its move, 0 when it moves nothing.
int SettleBlockBeforeMove(NcMotion* motion)
{
    const int code = motion->code;
    if (code == GCODE_COORDINATE_SETTING) {
        g_NcMoveStart = g_ControlPoint;
        UpdateCurrentMachinePosition();
        return 0;
    }
    if (IsBlockWithoutMove()) return 0;  // G68, the mirror codes, a dropped block under rotation
    if (g_CoordinateShiftState == 1) {
        if (g_RotaryFollowState == 1) {
            g_PendingToolLengthShift = 0.0;
            return 0;
        }
        if (code == GCODE_OSP_HEAD_MODE_CANCEL) {
            ResynchroniseFromMachine();
            g_CoordinateShiftState = 0;
            return 0;
        }
        if (!IsRotationCancelCode(code)) {
            if (g_PendingToolLengthShift != 0.0) ResynchroniseFromMachine();
            return 0;
        }
        g_CoordinateShiftState = 0;
    } else if (g_CoordinateShiftState == 2) {
        g_CoordinateShiftState = 0;
    }
    g_PrevRotaryRadii[0] = g_RotaryRadii[0];
    g_PrevRotaryRadii[1] = g_RotaryRadii[1];
    if (IsRotationCancelCode(code)) {
        if (g_CoordinateRotationState == 0) {
            RederiveAfterRotationCancel();
            return g_PlaneResetTurn ? TurnRotaryAxesToZero() : 0;
        }
        FinishBlockMotion(motion);
    } else {
        FinishBlockMotion(motion);
        if (g_ToolChangeInProgress) {
            const int s = g_SpindleToolNumber, p = g_PreviousTool;
            if (s >= 0 && s < TOOL_LAYOUT_SLOTS && p >= 0 && p < TOOL_LAYOUT_SLOTS) {
                g_MotionKind = motion->kind = MOTION_RAPID;
                for (int a = 0; a < 3; ++a) {
                    g_NcMoveStart.axis[a] += g_ToolLayoutPositions[s][a] - g_ToolLayoutPositions[p][a];
                }
            }
        }
    }
    if (g_ToolCentreOn == 1) {
        StartToolCentreControl(*motion);
        if (!motion->targetChanged) return 0;
    } else if (g_ToolCentreOn == 2) {
        if (!IsFrameMinimised()) DrawAxisLabelColumn();
        g_ToolCentreOn = 0;
    }
    if (g_PolarInterpolationState == 1 || g_PolarInterpolationState == 2 || g_CylindricalInterpolationState == 1 ||
        g_CylindricalInterpolationState == 2) {
        ConvertPolarOrCylindricalSwitch();
        return 0;
    }
    // A plane code written last in a block with axis words still moves the tool there.
    if (!motion->targetChanged && (g_PolarInterpolationOn || g_CylindricalInterpolationOn || code == GCODE_PLANE_XY ||
                                   code == GCODE_PLANE_ZX || code == GCODE_PLANE_YZ)) {
        return 0;
    }
    return 1;
}

}  // namespace

int IsPlainMoveBlock(const NcMotion& motion)
{
    const int code = motion.code;
    if (code == GCODE_COORDINATE_SETTING || code == GCODE_ROTATION || code == GCODE_OSP_ROTATION_ABOUT_Y ||
        code == GCODE_OSP_HEAD_MODE_CANCEL || code == GCODE_PLANE_XY || code == GCODE_PLANE_ZX ||
        code == GCODE_PLANE_YZ || IsRotationCancelCode(code) || IsBlockWithoutMove()) {
        return 0;
    }
    return g_CoordinateRotationState == 0 && g_CoordinateShiftState == 0 && !g_ToolChangeInProgress &&
           g_ToolCentreOn == 0 && g_PolarInterpolationState == 0 && g_CylindricalInterpolationState == 0 &&
           !g_PolarInterpolationOn && !g_CylindricalInterpolationOn;
}

void ConvertPolarOrCylindricalSwitch()
{
    // By the factor, not DegreesToRadians: the positions of the switch, where the moves after it start,
    // were made with it and the cut follows their last bit.
    const double degree = kRadiansPerDegree;
    const double a = g_OspPolarC, f = g_CylinderLengthPerDegree;
    AxisPosition& prev = g_NcPreviousPosition;
    AxisPosition& target = g_NcTargetPosition;
    AxisPosition& start = g_NcMoveStart;
    AxisPosition& end = g_NcMoveEnd;
    AxisPosition& control = g_ControlPoint;
    const int started = g_PolarInterpolationState == 1 || g_CylindricalInterpolationState == 1;
    if (g_PolarInterpolationState == 1) {
        const double r = target.axis[AXIS_X], t = (target.axis[AXIS_ROTARY2] - a) * degree;
        prev.axis[AXIS_X] = target.axis[AXIS_X] = r * std::cos(t);
        prev.axis[AXIS_Y] = target.axis[AXIS_Y] = r * std::sin(t);
        const double rs = end.axis[AXIS_X], ts = (end.axis[AXIS_ROTARY2] - a) * degree;
        start.axis[AXIS_X] = rs * std::cos(ts);
        start.axis[AXIS_Y] = rs * std::sin(ts);
        prev.axis[AXIS_ROTARY2] = target.axis[AXIS_ROTARY2];
        start.axis[AXIS_ROTARY2] = end.axis[AXIS_ROTARY2];
    } else if (g_CylindricalInterpolationState == 1) {
        const int n = g_PlaneNormalAxis, c = g_CylindricalAxisPlane;
        if (n >= 0 && n < 3 && c >= 0 && c < 3) {
            prev.axis[n] = target.axis[AXIS_X];
            prev.axis[c] = f * target.axis[AXIS_ROTARY2];
            start.axis[n] = end.axis[AXIS_X];
            start.axis[c] = f * end.axis[AXIS_ROTARY2];
        }
        target.axis[AXIS_X] = prev.axis[AXIS_X];
        target.axis[AXIS_Y] = prev.axis[AXIS_Y];
        prev.axis[AXIS_ROTARY2] = start.axis[AXIS_ROTARY2] = 0.0;
    }
    if (started) {
        end.axis[AXIS_X] = control.axis[AXIS_X] = start.axis[AXIS_X];
        end.axis[AXIS_Y] = control.axis[AXIS_Y] = start.axis[AXIS_Y];
        start.axis[AXIS_Z] = control.axis[AXIS_Z] = end.axis[AXIS_Z];
        start.axis[AXIS_ROTARY1] = control.axis[AXIS_ROTARY1] = end.axis[AXIS_ROTARY1];
        target.axis[AXIS_ROTARY2] = prev.axis[AXIS_ROTARY2];
        end.axis[AXIS_ROTARY2] = control.axis[AXIS_ROTARY2] = start.axis[AXIS_ROTARY2];
        prev.axis[AXIS_Z] = target.axis[AXIS_Z];
        prev.axis[AXIS_ROTARY1] = target.axis[AXIS_ROTARY1];
    } else if (g_PolarInterpolationState == 2) {
        ComputePolarAngle(&target, 0, &prev);
        target = prev;
        start = end = control = prev;
        for (AxisPosition* p : {&start, &end, &control}) {
            p->axis[AXIS_X] += g_HeadTipOffset[0];
            p->axis[AXIS_Z] += g_HeadTipOffset[2];
        }
    } else if (g_CylindricalInterpolationState == 2) {
        g_CylindricalInterpolationOn = 0;
        const int n = g_PlaneNormalAxis, c = g_CylindricalAxisPlane;
        const int valid = n >= 0 && n < 3 && c >= 0 && c < 3;
        prev.axis[AXIS_X] = valid ? target.axis[n] : target.axis[AXIS_X];
        prev.axis[AXIS_Y] = 0.0;
        if (valid && f > 0.0) prev.axis[AXIS_ROTARY2] = target.axis[c] / f;
        prev.axis[AXIS_Z] = target.axis[AXIS_Z];
        prev.axis[AXIS_ROTARY1] = target.axis[AXIS_ROTARY1];
        const double startX = valid ? end.axis[n] : end.axis[AXIS_X];
        if (valid && f > 0.0) start.axis[AXIS_ROTARY2] = end.axis[c] / f;
        start.axis[AXIS_X] = startX;
        start.axis[AXIS_Y] = 0.0;
        start.axis[AXIS_Z] = end.axis[AXIS_Z];
        start.axis[AXIS_ROTARY1] = end.axis[AXIS_ROTARY1];
        target.axis[AXIS_X] = prev.axis[AXIS_X];
        target.axis[AXIS_Y] = 0.0;
        target.axis[AXIS_ROTARY2] = prev.axis[AXIS_ROTARY2];
        for (AxisPosition* p : {&control, &end}) {
            p->axis[AXIS_X] = start.axis[AXIS_X];
            p->axis[AXIS_Y] = 0.0;
            p->axis[AXIS_Z] = end.axis[AXIS_Z];
            p->axis[AXIS_ROTARY1] = end.axis[AXIS_ROTARY1];
            p->axis[AXIS_ROTARY2] = start.axis[AXIS_ROTARY2];
        }
        UpdateStatusBar();
    }
    g_PolarInterpolationState = 0;
    g_CylindricalInterpolationState = 0;
    if (!IsFrameMinimised()) {
        DrawAxisLabelColumn();
        DrawRunAxisValues(1);
    }
}

namespace {

// The block of a tilted working plane (G68.2, code 682, or code 254): the tool stands where it is
// while the plane's tool axis is taken. With the HEIDENHAIN and SIEMENS dialects the rotary axes turn
// to the plane's tool axis and the block's move goes on to that point (delta is planned anew); in the
// other dialects the block ends here. Returns 1 when the block ends (next block), 0 when its move goes
// on.
int SettleTiltedPlaneBlock(NcMotion* motion, AxisPosition* delta)
{
    const int code = motion->code;
    const int siemens = g_DialectSiemens != 0;
    const int keywordDialect = siemens || g_DialectHeidenhain;
    AxisPosition position = g_MachinePosition;
    double planeAngles[2] = {position.axis[AXIS_ROTARY1], position.axis[AXIS_ROTARY2]};
    if (keywordDialect && g_MachineKind != MACHINE_NONE) {  // no rotary axis to turn on a three-axis machine
        const double planeZ[3] = {g_TiltedPlaneMatrix[6], g_TiltedPlaneMatrix[7], g_TiltedPlaneMatrix[8]};
        double axis[3] = {planeZ[0], planeZ[1], planeZ[2]};
        if (g_WorkCoordRotated) RotateVector(g_ActiveWorkRotation, planeZ, axis);
        const int ranges[2] = {g_Rotary1RangeGiven, g_Rotary2RangeGiven};
        double angles[2] = {planeAngles[0], planeAngles[1]};
        // No solution keeps the angles (the interpreter raised the tool-axis alarm for the block).
        if (SolveInverseKinematics(axis, planeAngles, ranges, g_Rotary1Range, g_Rotary2Range, angles)) {
            planeAngles[0] = angles[0];
            planeAngles[1] = angles[1];
        }
        position.axis[AXIS_ROTARY1] = planeAngles[0];
        position.axis[AXIS_ROTARY2] = planeAngles[1];
    }
    ApplyForwardKinematics(&position, g_ToolTipPoint, g_ToolAxisVector);
    if (code == GCODE_TILTED_PLANE && g_CurrentToolLength != 0.0) {
        for (int a = 0; a < 3; ++a) g_ToolTipPoint[a] += g_CurrentToolLength * g_ToolAxisVector[a];
    }
    double work[3];
    MachineToWorkCoordinates(g_ToolTipPoint, work);
    for (int a = 0; a < 3; ++a) g_ControlPoint.axis[a] = work[a];
    g_NcTargetPosition = g_ControlPoint;
    const int toolAxis = g_ToolAxisIndex >= 0 && g_ToolAxisIndex < 3 ? g_ToolAxisIndex : 2;
    if (siemens) {
        g_NcMoveEnd = g_ControlPoint;
        if (g_ToolLengthCompOn && g_ToolCentreMode == 0) g_NcMoveEnd.axis[toolAxis] += g_ToolLengthOffset;
    } else if (code == GCODE_TILTED_PLANE) {
        FinishBlockMotion(motion);
    }
    PlanFromMachinePosition();
    if (!keywordDialect) {
        if (code == GCODE_TILTED_PLANE) return 1;
        g_ControlPoint.axis[2] += g_CurrentToolLength;
    }
    g_NcMoveEnd = g_ControlPoint;
    g_NcTargetPosition = g_ControlPoint;
    if (g_ToolLengthCompOn) g_NcTargetPosition.axis[toolAxis] -= g_ToolLengthOffset;
    if (!keywordDialect) return 1;
    if (siemens) {
        g_NcMoveEnd.axis[AXIS_ROTARY1] = planeAngles[0] - g_ActiveWorkOffset.axis[AXIS_ROTARY1];
        g_NcMoveEnd.axis[AXIS_ROTARY2] = planeAngles[1] - g_ActiveWorkOffset.axis[AXIS_ROTARY2];
        g_RotaryAxesMoving = 1;
        for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) {
            delta->axis[a] = RotaryDelta(a, g_NcMoveStart.axis[a], g_NcMoveEnd.axis[a]);
        }
    }
    // The linear part goes to the new end, so that the last sub-step does not jump.
    for (int a = 0; a < 3; ++a) delta->axis[a] = g_NcMoveEnd.axis[a] - g_NcMoveStart.axis[a];
    g_MoveDelta = *delta;
    return motion->targetChanged ? 0 : 1;
}

}  // namespace

int PlanBlockMove(int driver, NcMotion* motion, MovePlan* p)
{
    const NcMotion& m = *motion;
    p->motion = motion;
    const int kind = m.kind;
    const int code = m.code;
    AxisPosition start = g_NcMoveStart;
    for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) start.axis[a] = RotaryMoveStart(a);
    AxisPosition delta;
    ComputeToolAxisOfPosition(&g_MachineAxisWords, g_RotaryRadii);
    ComputeRouteDelta(&g_NcMoveStart, &g_NcMoveEnd, &delta);
    g_MoveDelta = delta;
    const double spindleAxisDelta = g_SpindleAxisPosition - g_SpindleAxisPrevious;
    const int referencePhase2 = m.referencePhase == 2;
    const int machineMove = m.machineCoordinates || code == GCODE_TOOL_AXIS_CONTROL ||
                            code == GCODE_TOOL_AXIS_CONTROL_TIP_KEPT || referencePhase2;
    if ((code == GCODE_TILTED_PLANE || code == GCODE_ROTARY_FOLLOW) && SettleTiltedPlaneBlock(motion, &delta)) {
        return BLOCK_STEP_DROPPED;
    }

    // Blocks that move nothing are dropped.
    if (!g_RotaryFollowState && !g_RotaryFollowMode && !m.machineCoordinates) {
        const int tiltChange = m.wireTaperMode != 0 && (m.toolAxisChange[0] != 0.0 || m.toolAxisChange[1] != 0.0);
        if (code != GCODE_TOOL_AXIS_CONTROL && code != GCODE_TOOL_AXIS_CONTROL_TIP_KEPT && !referencePhase2 &&
            !IsArc(kind) && kind != MOTION_NURBS_SPAN && delta.axis[0] == 0.0 && delta.axis[1] == 0.0 &&
            delta.axis[2] == 0.0 && delta.axis[3] == 0.0 && delta.axis[4] == 0.0 && !tiltChange) {
            return BLOCK_STEP_DROPPED;
        }
    } else if (g_RotaryFollowMode) {
        const int linearDelta = delta.axis[0] != 0.0 || delta.axis[1] != 0.0 || delta.axis[2] != 0.0;
        if (!m.targetChanged && code != GCODE_TOOL_AXIS_CONTROL && code != GCODE_TOOL_AXIS_CONTROL_TIP_KEPT &&
            !(IsArc(kind) && m.arcLength > 0.0) && !referencePhase2 &&
            (m.cannedCycle == GCODE_CYCLE_CANCEL || !linearDelta)) {
            return BLOCK_STEP_DROPPED;
        }
    }
    if (IsArc(kind) && !(m.arcLength > 0.0)) return BLOCK_STEP_DROPPED;

    // The control point of the move end.
    p->end = g_NcMoveEnd;
    for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) {
        if (TakesShortestWay(a)) p->end.axis[a] = start.axis[a] + delta.axis[a];
        WrapIntoAxisRange(a, &p->end.axis[a]);
    }
    g_ControlPoint.axis[0] = p->end.axis[0];
    g_ControlPoint.axis[1] = p->end.axis[1];
    g_ControlPoint.axis[2] = p->end.axis[2];
    g_ControlPoint.axis[3] = p->end.axis[3];
    g_ControlPoint.axis[4] = p->end.axis[4];

    // Locked rotary axes commanded to turn.
    if (m.routeSteps <= 0) {
        if (m.rotaryLocked[0] && delta.axis[AXIS_ROTARY1] != 0.0) REPLACE_NC_ALARM(NC_ALARM_ROTARY1_LOCKED, 0);
        if (m.rotaryLocked[1] && delta.axis[AXIS_ROTARY2] != 0.0) REPLACE_NC_ALARM(NC_ALARM_ROTARY2_LOCKED, 0);
    }
    if (g_NcAlarmCode > 0) {
        g_RunEnded = 1;
        return BLOCK_STEP_END_RUN;
    }
    const int run = driver == BLOCK_DRIVER_RUN;
    if (run) g_RapidCheckActive = g_InterferenceCheck >= 1 && (kind == MOTION_RAPID || m.feed >= g_RapidFeedrate);
    if (kind == MOTION_NURBS_SPAN) return BLOCK_STEP_NURBS;
    if (kind == MOTION_RAPID && g_IgnoreG00) return BLOCK_STEP_DROPPED;

    double length;
    if (IsArc(kind)) {
        const double h = delta.axis[m.planeAxes[2]];
        length = std::sqrt(m.arcLength * m.arcLength + h * h);
    } else {
        length = MeasureStraightMoveLength(&delta, g_PrevRotaryRadii, g_RotaryRadii);
    }
    const int wireTilt = m.wireTaperMode && (m.toolAxisChange[0] != 0.0 || m.toolAxisChange[1] != 0.0);
    if (!(length >= g_LengthInputTolerance) && !wireTilt && !g_RotaryFollowState && !g_RotaryFollowMode &&
        !machineMove) {
        return BLOCK_STEP_DROPPED;
    }
    p->machineMove = machineMove;
    p->start = start;
    p->angleStep = 0.0;
    if (machineMove) {
        AxisPosition d;
        ComputeRouteDelta(&g_RunStartMachinePosition, &g_MachineAxisWords, &d);
        ComputeToolAxisOfPosition(&g_RunStartMachinePosition, g_PrevRotaryRadii);
        ComputeToolAxisOfPosition(&g_MachineAxisWords, g_RotaryRadii);
        length = MeasureStraightMoveLength(&d, g_PrevRotaryRadii, g_RotaryRadii);
        delta = d;
        g_MoveDelta = d;
    }
    p->n = CountMoveSubSteps(length, g_MovePitch);
    g_StepLength = length / p->n;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) p->increments[a] = delta.axis[a] / p->n;
    if (IsArc(kind) && !machineMove) {
        p->angleStep = m.sweep / p->n;
        if (kind == MOTION_ARC_CW) p->angleStep = -p->angleStep;
    }
    p->spindleAxisStep = spindleAxisDelta / p->n;
    p->toolAxisFrame = 0;
    p->frameAngleStep = 0.0;
    p->direction[0] = p->direction[1] = p->direction[2] = 0.0;
    if (m.toolCentreMode == 2 && !machineMove &&
        (g_TclVectorInterpolation || m.secondRotationAngle != 0.0 || m.planeRotationAngle != 0.0)) {
        p->toolAxisFrame = 1;
        for (int a = 0; a < 3; ++a) g_StepAxisIncrements[a] = m.toolAxisChange[a] / p->n;
        p->frameAngleStep = (m.planeRotationAngle - m.secondRotationAngle) / p->n;
        if (!IsArc(kind) && (delta.axis[AXIS_X] != 0.0 || delta.axis[AXIS_Y] != 0.0)) {
            const double* d = delta.axis;
            const double size = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int a = 0; a < 3; ++a) p->direction[a] = d[a] / size;
        }
    }
    if (g_RotaryFollowState == -1) g_RotaryFollowState = 0;
    if (run) {
        StoreRunFlag(g_RealCutDisplayMove,
                     (g_RealRotation && (delta.axis[3] != 0.0 || delta.axis[4] != 0.0)) ||
                         (g_RealRapid && kind == MOTION_RAPID && m.cannedCycle == GCODE_CYCLE_CANCEL));
    }
    return BLOCK_STEP_MOVE;
}

int TakeBlockStep(int driver, NcMotion* motion, MovePlan* plan)
{
    plan->motion = motion;
    plan->toolLoaded = ChangeBlockTool(driver, *motion);
    if (!SettleBlockBeforeMove(motion)) return BLOCK_STEP_SETTLED;
    return PlanBlockMove(driver, motion, plan);
}

void ComputeStepPosition(const MovePlan& plan, int k)
{
    if (plan.machineMove) {
        InterpolateMachinePoint(plan, k);
    } else {
        InterpolateProgramPoint(plan, k);
    }
    UpdateCurrentMachinePosition();
    // The machine's rotary angles in the axis range as the control point's (a whole turn changes
    // neither the tool tip nor the tool axis).
    for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) WrapIntoAxisRange(a, &g_MachinePosition.axis[a]);
}

int CountNurbsSpanSteps(int j, double* length)
{
    const double* knots = g_NurbsCurve.knots;
    if (!(knots[j] < knots[j + 1])) return 0;
    *length = MeasureNurbsSpan(j);
    return CountMoveSubSteps(*length, g_MovePitch);
}

void ComputeNurbsStepPosition(int j, int i, int m)
{
    const double* knots = g_NurbsCurve.knots;
    const double t = i == m ? knots[j + 1] : knots[j] + i * (knots[j + 1] - knots[j]) / m;
    EvaluateNurbsPoint(g_NurbsOrder, g_NurbsPointCount, knots, j, t, g_NcTargetPosition.axis);
    FinishBlockPosition();
    g_ControlPoint = g_NcMoveEnd;
    UpdateCurrentMachinePosition();
    for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) WrapIntoAxisRange(a, &g_MachinePosition.axis[a]);
}

void PlanFromMachinePosition()
{
    g_RunStartMachinePosition = g_MachinePosition;
    g_MachineAxisWords = g_MachinePosition;
}

int CountMoveSubSteps(double length, double pitch)
{
    if (!(pitch > 0.0) || !(length > 0.0)) return 1;
    const double n = std::ceil(length / pitch);
    if (!(n < kMaxSubSteps)) return static_cast<int>(kMaxSubSteps);
    return n < 1.0 ? 1 : static_cast<int>(n);
}

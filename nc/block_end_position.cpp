// FinishBlockPosition: the move handed to the drivers, from the block's target through the length
// and head-tip offsets, the coordinate rotations, the OSP rotation and head mode and the mirror; and
// the rotation and scaling routines shared with the block interpreter.
#include "nc/block_end_position.h"

#include "nc/coordinate_transforms.h"
#include "nc/interpreter_block_state.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "nc/block_interpreter.h"
#include "nc/interpreter_state.h"
#include "platform/ui/event_core.h"
#include "nc/block_state.h"
#include "nc/compensation_state.h"

namespace {

// True only for the two circular motion kinds. Every arc-only step below (arc centres, direction
// vectors, mirror reversal) is gated on this.
int IsArc() { return g_MotionKind == MOTION_ARC_CW || g_MotionKind == MOTION_ARC_CCW; }

// The tool length offset on the tool axis when compensation is on outside tool centre mode.
void AddToolLengthOffset(double* point)
{
    // The offset goes on the linear axis the tool points along. The index test keeps the write
    // inside the three linear axes. Tool centre mode takes no length offset here.
    if (g_ToolLengthCompOn && g_ToolCentreMode == 0 && g_ToolAxisIndex >= 0 && g_ToolAxisIndex < 3) {
        point[g_ToolAxisIndex] += g_ToolLengthOffset;
    }
}

// The rotation cancel; the move keeps its end (no length). The axes the rotation turned take the
// move's end back into the program's frame, less the offsets the end carries; an axis the rotation
// left alone (the plane normal of a plane rotation) keeps its target, which never carried them.
void FinishRotationCancel()
{
    // Marks which linear axes the rotation in force turned. With an axis code given, every linear
    // axis was turned. With a plane rotation (code 0), only the two in-plane axes of level 0 were:
    // plane axes {0, 1} give taken = {1, 1, 0}, so Z keeps its target.
    int taken[3] = {1, 1, 1};
    if (g_Transforms.rotationAxisCodes[0] == 0) {
        taken[0] = taken[1] = taken[2] = 0;
        for (int k = 0; k < 2; ++k) taken[g_Transforms.rotationPlaneAxes[0][k]] = 1;
    }
    for (int a = 0; a < 3; ++a) {
        if (taken[a]) g_NcTargetPosition.axis[a] = g_NcMoveEnd.axis[a];
    }
    // In OSP head mode 2 the move end carries the head-tip offset, so it is taken off again on the
    // axes that came back from the move end.
    if (g_DialectOsp && g_OffsetApplyMode == 2) {
        for (int a = 0; a < 3; ++a) {
            if (taken[a]) g_NcTargetPosition.axis[a] -= g_HeadTipOffset[a];
        }
    }
    const int axis = g_ToolAxisIndex;
    // The length offset is removed only when the tool axis is one of the turned axes; otherwise
    // the target never carried it.
    if (g_ToolLengthCompOn && g_ToolCentreMode == 0 && axis >= 0 && axis < 3 && taken[axis]) {
        g_NcTargetPosition.axis[axis] -= g_ToolLengthOffset;
    }
    // Incremental words add to the commanded values: they follow the rewritten target, so that the next
    // incremental move starts where the tool is.
    for (int a = 0; a < 3; ++a) g_NcCommandedPosition.axis[a] = g_NcTargetPosition.axis[a];
    // Clears both rotation levels. The next block starts unrotated, with state 0 as
    // FinishBlockPosition and IsBlockWithoutMove read it.
    g_Transforms.rotationCount = 0;
    g_CoordinateRotationState = 0;
    g_Transforms.rotationAxisCodes[0] = 0;
    g_Transforms.rotationAxisCodes[1] = 0;
    // The axis labels are redrawn only while a run is active and the main window can be seen.
    if (LoadRunFlag(g_RunMode) > RUN_IDLE && !IsUiWindowMinimised(g_MainWindow)) {
        BeginPanelDraw(g_MainWindow);
        DrawAxisLabelColumn();
        EndPanelDraw(g_MainWindow);
    }
}

// Turns the arc vectors u and w by one rotation on its first and second axes; v = w x u.
void RotateArcVectors(const int* axes, double c, double s)
{
    // Both u (start direction) and w (arc normal) are turned in the plane of axes[0] and axes[1].
    // With c = 0 and s = 1, (1, 0) becomes (0, 1).
    for (double* vector : {g_ArcStartDirection, g_ArcNormal}) {
        const double first = vector[axes[0]];
        const double second = vector[axes[1]];
        vector[axes[0]] = first * c - second * s;
        vector[axes[1]] = second * c + first * s;
    }
    // v is not turned itself; it is rebuilt from the turned u and w so the three stay consistent.
    const double* u = g_ArcStartDirection;
    const double* w = g_ArcNormal;
    g_ArcSideDirection[0] = w[1] * u[2] - w[2] * u[1];
    g_ArcSideDirection[1] = w[2] * u[0] - w[0] * u[2];
    g_ArcSideDirection[2] = w[0] * u[1] - w[1] * u[0];
}

// The OSP rotation in force: the move end (and an arc's centres and directions) turned from the
// rotated system into the program's.
void FinishOspRotation()
{
    // State 2 is set by BeginOspRotation, which took the block's target into the rotated system.
    // Without it there is nothing to undo.
    if (g_Transforms.ospRotationState != 2) return;
    const double* origin = g_Transforms.ospRotationShift;
    const int* axes = g_Transforms.ospRotationAxes;
    const double c = g_Transforms.ospRotationCos, s = g_Transforms.ospRotationSin;
    // The forward rotation plus shift reverses the inverse one BeginOspRotation applied to the
    // target.
    RotatePointAboutWorkOrigin(g_NcMoveEnd.axis, axes, c, s, origin);
    if (IsArc()) {
        RotatePointAboutWorkOrigin(g_ArcCentre, axes, c, s, origin);
        RotatePointAboutWorkOrigin(g_MoveArcCentre, axes, c, s, origin);
        // With angle 0 the point routine only shifts. Directions are unaffected by a shift, so the
        // vectors stay.
        if (g_Transforms.ospRotationAngle != 0.0) RotateArcVectors(axes, c, s);
    }
}

// The coordinate rotations, last level first.
void FinishCoordinateRotation()
{
    // Runs the levels from the highest index down. The transform arrays hold two levels, so any
    // index from 2 up is skipped.
    for (int i = g_Transforms.rotationCount - 1; i >= 0; --i) {
        if (i >= 2) continue;
        double centre[3];
        // The centre comes back in plane order (first, second, normal) with scaling applied to the
        // first two, as the rotation routines expect.
        GetScaledPlaneCoordinates(g_Transforms.rotationPlaneAxes[i], g_Transforms.rotationCentres[i], centre);
        const double c = g_Transforms.rotationCos[i], s = g_Transforms.rotationSin[i];
        RotatePointInPlane(g_NcMoveEnd.axis, g_Transforms.rotationPlaneAxes[i], c, s, centre);
        if (IsArc()) {
            RotatePointInPlane(g_ArcCentre, g_Transforms.rotationPlaneAxes[i], c, s, centre);
            RotatePointInPlane(g_MoveArcCentre, g_Transforms.rotationPlaneAxes[i], c, s, centre);
            RotateArcVectors(g_Transforms.rotationPlaneAxes[i], c, s);
        }
    }
}

// The OSP head mode by g_OffsetApplyMode.
void FinishOspHeadMode()
{
    // Mode 1 takes the head-tip offset off the target after the move end was copied, so this
    // block's move end keeps it; it then switches to mode 2. Mode 2 adds the offsets to the
    // handed-out end and arc centre. Mode 3 adds them to the target, copies that to the move end,
    // and leaves head mode with the offset cleared.
    if (g_OffsetApplyMode == 1) {
        for (int a = 0; a < 3; ++a) g_NcTargetPosition.axis[a] -= g_HeadTipOffset[a];
        g_OffsetApplyMode = 2;
    } else if (g_OffsetApplyMode == 2) {
        AddWorkOffsetsToPoint(g_NcMoveEnd.axis);
        if (IsArc()) AddWorkOffsetsToPoint(g_MoveArcCentre);
    } else if (g_OffsetApplyMode == 3) {
        AddWorkOffsetsToPoint(g_NcTargetPosition.axis);
        for (int a = 0; a < 3; ++a) g_NcMoveEnd.axis[a] = g_NcTargetPosition.axis[a];
        g_OffsetApplyMode = 0;
        for (int a = 0; a < 3; ++a) g_HeadTipOffset[a] = 0.0;
    }
}

// 1 when exactly one of the two in-plane axes of the plane is mirrored.
int MirrorReversesArcs()
{
    // The plane code's sign is ignored. Any plane other than ZX and YZ uses X and Y.
    const int plane = g_PlaneCode < 0 ? -g_PlaneCode : g_PlaneCode;
    int first = 0, second = 1;
    if (plane == PLANE_ZX)
        first = 0, second = 2;
    else if (plane == PLANE_YZ)
        first = 1, second = 2;
    // Mirroring one in-plane axis reverses the arc sense, and mirroring both restores it. X alone
    // gives 1; X and Y give 0.
    return (g_Transforms.mirrorAxes[first] != 0) != (g_Transforms.mirrorAxes[second] != 0);
}

// The programmable mirror image.
void FinishMirror()
{
    const int arc = IsArc();
    for (int a = 0; a < 3; ++a) {
        if (!g_Transforms.mirrorAxes[a]) continue;
        const double m = g_Transforms.mirrorCentre[a];
        // Reflection about the mirror centre: with m = 10, an end of 13 becomes 7.
        g_NcMoveEnd.axis[a] = 2.0 * m - g_NcMoveEnd.axis[a];
        if (arc) {
            // Directions and the I, J, K words are relative, so they only change sign. Centres are
            // reflected like points.
            g_ArcStartDirection[a] = -g_ArcStartDirection[a];
            g_ArcCentre[a] = 2.0 * m - g_ArcCentre[a];
            g_MoveArcCentre[a] = 2.0 * m - g_MoveArcCentre[a];
            g_ArcCentreWords[a] = -g_ArcCentreWords[a];
        }
    }
    // g_ArcMirrorPending makes the reversal happen once. The motion kind is swapped between the
    // two arc senses, and the compensation side flips with it.
    if (arc && MirrorReversesArcs() && g_ArcMirrorPending) {
        g_ArcMirrorPending = 0;
        g_Compensation.side = -g_Compensation.side;
        g_MotionKind = 5 - g_MotionKind;
    }
}

}  // namespace

void FinishBlockPosition()
{
    // The new move starts where the last handed-out move ended, taken before anything below
    // rewrites the end.
    g_NcMoveStart = g_NcMoveEnd;
    // State 3 is the rotation cancel. It rewrites the target from the current end instead of
    // computing a new end.
    if (g_CoordinateRotationState == 3) {
        FinishRotationCancel();
        return;
    }
    // Values within 1e-6 of zero become exactly 0.0 (for example 4e-7), so the drivers see no tiny
    // residues.
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        if (g_NcTargetPosition.axis[a] > -1e-6 && g_NcTargetPosition.axis[a] < 1e-6) g_NcTargetPosition.axis[a] = 0.0;
    }
    g_NcMoveEnd = g_NcTargetPosition;
    const int arc = IsArc();
    if (arc) {
        for (int k = 0; k < 3; ++k) g_MoveArcCentre[k] = g_ArcCentre[k];
    }
    AddMoveEndOffsets(g_NcMoveEnd.axis);
    // In the plain mode the arc centre copy takes the same kind of offset as the end, so centre
    // and end stay in one frame.
    if (g_OffsetApplyMode == 0 && arc) {
        if (g_AutomaticToolOffset)
            AddWorkOffsetsToPoint(g_MoveArcCentre);
        else
            AddToolLengthOffset(g_MoveArcCentre);
    }
    // Order of the finishing transforms: OSP rotation, coordinate rotations (not on the
    // rotation-setting block itself), OSP head mode, then the mirror.
    if (g_DialectOsp) FinishOspRotation();
    if (g_CoordinateRotationState == 2 && g_LastGCode != GCODE_ROTATION) FinishCoordinateRotation();
    if (g_DialectOsp) FinishOspHeadMode();
    if (g_Transforms.mirrorOn) FinishMirror();
}

void AddMoveEndOffsets(double* point)
{
    // OSP head modes handle their offsets in FinishOspHeadMode. Otherwise, automatic tool offset
    // adds the work offsets, and plain length compensation is skipped while a reference return is
    // in progress.
    if (g_OffsetApplyMode != 0) return;
    if (g_AutomaticToolOffset) {
        AddWorkOffsetsToPoint(point);
    } else if (g_ReferenceReturnPhase == 0) {
        AddToolLengthOffset(point);
    }
}

int IsFrameSettingCode(int code)
{
    // Codes that set a frame and move nothing. The OSP rotation about Y counts only in the OSP
    // dialect.
    return code == GCODE_COORDINATE_SETTING || code == GCODE_ROTATION || code == GCODE_MIRROR_CANCEL ||
           code == GCODE_MIRROR || (code == GCODE_OSP_ROTATION_ABOUT_Y && g_DialectCode == DIALECT_OSP);
}

int IsFrameSettingBlock()
{
    // While the compensation look-ahead runs, the motion handed out is an earlier element, and the
    // code may be left from a block read ahead of it.
    if (g_Compensation.state != 0) return 0;
    return IsFrameSettingCode(g_LastGCode);
}

int IsBlockWithoutMove()
{
    // Otherwise a block is moveless only under an active rotation and outside a reference return:
    // an arc with zero length, or a line whose move did not change.
    if (IsFrameSettingBlock()) return 1;
    if (g_CoordinateRotationState != 2 || g_ReferenceReturnKind != 0) return 0;
    return IsArc() ? g_ArcLength == 0.0 : !g_MoveChanged;
}

void AddWorkOffsetsToPoint(double* point)
{
    const int referenceReturn = g_ReferenceReturnKind != 0;
    // Polar interpolation adds nothing unless the block is a reference return.
    if (g_PolarInterpolationOn && !referenceReturn) return;
    // Under cylindrical interpolation outside its state 1, offset components 0 and 2 go to the
    // plane normal and Z.
    if (g_CylindricalInterpolationOn && !referenceReturn && g_CylindricalInterpolationState != 1) {
        point[g_PlaneNormalAxis] += g_HeadTipOffset[0];
        point[AXIS_Z] += g_HeadTipOffset[2];
        return;
    }
    if (g_DialectOsp && g_OffsetApplyMode >= 1) {
        for (int a = 0; a < 3; ++a) point[a] += g_HeadTipOffset[a];
        return;
    }
    // With a coordinate rotation in force, only the length offset on the tool axis is added.
    if (g_CoordinateRotationState != 0) {
        if (g_ToolAxisIndex >= 0 && g_ToolAxisIndex < 3) point[g_ToolAxisIndex] += g_ToolLengthOffset;
        return;
    }
    // In the default case X and Z take head-tip components 0 and 2; Y gets none.
    point[AXIS_X] += g_HeadTipOffset[0];
    point[AXIS_Z] += g_HeadTipOffset[2];
}

void RotatePointInPlane(double* point, const int* axes, double c, double s, const double* centre)
{
    // For a plane rotation the point turns about the centre. With an axis code, it turns about the
    // origin and the centre is then added as a shift on all three axes. For example, c = 0, s = 1
    // with centre (10, 0) turns (11, 0) into (10, 1).
    const int a = axes[0], b = axes[1], n = axes[2];
    const double pa = point[a], pb = point[b];
    // The kind of rotation is read from level 0's axis code, whichever level is being applied.
    if (g_Transforms.rotationAxisCodes[0] == 0) {
        point[a] = (pa - centre[0]) * c - (pb - centre[1]) * s + centre[0];
        point[b] = (pb - centre[1]) * c + (pa - centre[0]) * s + centre[1];
    } else {
        point[a] = pa * c - pb * s + centre[0];
        point[b] = pb * c + pa * s + centre[1];
        point[n] += centre[2];
    }
}

void RotatePointInPlaneInverse(double* point, const int* axes, double c, double s, const double* centre)
{
    // Uses the transposed rotation (the sign of s reversed) with the same centre handling as the
    // forward routine.
    const int a = axes[0], b = axes[1], n = axes[2];
    const double pa = point[a], pb = point[b];
    if (g_Transforms.rotationAxisCodes[0] == 0) {
        point[a] = (pa - centre[0]) * c + (pb - centre[1]) * s + centre[0];
        point[b] = (pb - centre[1]) * c - (pa - centre[0]) * s + centre[1];
    } else {
        point[a] = pa * c + pb * s + centre[0];
        point[b] = pb * c - pa * s + centre[1];
        point[n] += centre[2];
    }
}

void BeginOspRotation()
{
    const int* axes = g_Transforms.ospRotationAxes;
    const double c = g_Transforms.ospRotationCos, s = g_Transforms.ospRotationSin;
    // Target and commanded position are taken into the rotated system together, so incremental
    // words add in the same frame. State 2 then tells FinishOspRotation to turn the end back.
    RotatePointAboutWorkOriginInverse(g_NcTargetPosition.axis, axes, c, s, g_Transforms.ospRotationShift);
    RotatePointAboutWorkOriginInverse(g_NcCommandedPosition.axis, axes, c, s, g_Transforms.ospRotationShift);
    g_Transforms.ospRotationState = 2;
}

void EndOspRotation()
{
    // Only a rotation in force turns the positions back. The fields are then reset to the identity
    // (angle 0, cos 1, sin 0, no shift) whatever the state was.
    if (g_Transforms.ospRotationState == 2) {
        const int* axes = g_Transforms.ospRotationAxes;
        const double c = g_Transforms.ospRotationCos, s = g_Transforms.ospRotationSin;
        RotatePointAboutWorkOrigin(g_NcTargetPosition.axis, axes, c, s, g_Transforms.ospRotationShift);
        RotatePointAboutWorkOrigin(g_NcCommandedPosition.axis, axes, c, s, g_Transforms.ospRotationShift);
    }
    g_Transforms.ospRotationAngle = 0.0;
    g_Transforms.ospRotationCos = 1.0;
    g_Transforms.ospRotationSin = 0.0;
    for (double& shift : g_Transforms.ospRotationShift) shift = 0.0;
    g_Transforms.ospRotationState = 0;
}

void RotatePointAboutWorkOrigin(double* point, const int* axes, double c, double s, const double* origin)
{
    const int a = axes[0], b = axes[1], n = axes[2];
    // With angle 0 the rotation is a pure shift of all three axes by the origin.
    if (g_Transforms.ospRotationAngle == 0.0) {
        for (int k = 0; k < 3; ++k) point[k] += origin[k];
        return;
    }
    const double pa = point[a], pb = point[b];
    point[a] = pa * c - pb * s + origin[a];
    point[b] = pb * c + pa * s + origin[b];
    point[n] += origin[n];
}

void RotatePointAboutWorkOriginInverse(double* point, const int* axes, double c, double s, const double* origin)
{
    const int a = axes[0], b = axes[1], n = axes[2];
    if (g_Transforms.ospRotationAngle == 0.0) {
        for (int k = 0; k < 3; ++k) point[k] -= origin[k];
        return;
    }
    // Subtracting the origin before the transposed rotation exactly reverses
    // RotatePointAboutWorkOrigin for the same c and s.
    const double pa = point[a] - origin[a], pb = point[b] - origin[b];
    point[a] = pa * c + pb * s;
    point[b] = pb * c - pa * s;
    point[n] -= origin[n];
}

void GetScaledPlaneCoordinates(const int* axes, const double* point, double* out)
{
    // out[k] holds the value of axis axes[k]. Only the two in-plane values are scaled, and never
    // on a G92 block.
    for (int k = 0; k < 3; ++k) {
        const int axis = axes[k];
        double v = point[axis];
        if (k < 2 && g_Transforms.scalingOn && g_LastGCode != GCODE_COORDINATE_SETTING) ScaleAxisValue(axis, &v);
        out[k] = v;
    }
}

namespace {

double ScaleFactorOfAxis(int axis)
{
    // Axes without scale effect keep factor 1.
    if (!g_ScaleEffect[axis]) return 1.0;
    return g_Transforms.scalingUniform ? g_Transforms.scaleFactorP : g_Transforms.axisScaleFactors[axis];
}

}  // namespace

double ScaleArcRadius(double radius)
{
    // The radius is scaled only when both in-plane factors agree; a circle stays a circle. Only
    // the factor's size is used, so the radius sign that picks the arc is kept: factor -2 turns
    // radius 5 into 10.
    if (!g_Transforms.scalingOn || g_LastGCode == GCODE_COORDINATE_SETTING) return radius;
    const double f1 = ScaleFactorOfAxis(g_PlaneAxis1), f2 = ScaleFactorOfAxis(g_PlaneAxis2);
    if (f1 != f2) return radius;
    return radius * (f1 < 0.0 ? -f1 : f1);
}

void ScaleAxisValue(int axis, double* value)
{
    // A null pointer, a non-linear axis, or an axis without scale effect leaves the value as it
    // is.
    if (value == nullptr || axis < 0 || axis > 2 || !g_ScaleEffect[axis]) return;
    const double factor = g_Transforms.scalingUniform ? g_Transforms.scaleFactorP : g_Transforms.axisScaleFactors[axis];
    // The value moves about the scaling centre: with centre 10, value 14 and factor 0.5, the
    // result is 12.
    const double centre = g_ScalingCentre[axis];
    *value = centre + (*value - centre) * factor;
}

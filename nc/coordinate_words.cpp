// Coordinate words: where the value of each axis, rotary, spindle-position, arc-centre and radius word
// goes, by the block's G code and the modal state. The first context that applies takes the value.
#include "nc/coordinate_words.h"
#include "nc/coordinate_transforms.h"
#include "nc/cycle_state.h"
#include "nc/interpreter_block_state.h"
#include "platform/os/angles.h"

#include <cmath>
#include <cstring>

#include "platform/ui/shell_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "platform/ui/repaint_requests.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/tools/tool_profile.h"
#include "nc/block_end_position.h"
#include "nc/pass_memories.h"
#include "nc/gm_codes.h"
#include "machine_setup/machine/stroke_limits.h"
#include "machine_setup/machine/mcode_names.h"
#include "nc/block_state.h"
#include "nc/claimed_words.h"
#include "nc/interpreter_state.h"
#include "nc/nc_words.h"
#include "nc/unread_text.h"
#include "nc/word_grammar.h"
#include "nc/compensation_state.h"
#include "nc/reference_return.h"
#include "machine_setup/tools/tool_length_reference.h"

namespace {

// Steps over the word's letter (never past the line's end).
void StepOverLetter(int* position, const char* line)
{
    if (line[*position] != '\0') ++*position;
}

// The start every linear, incremental and rotary word shares: a pending coordinate shift state 1 becomes
// 1 again with G354 and 2 otherwise (not with G49); the letter is stepped over.
void BeginCoordinateWord(int* position, const char* line)
{
    if (g_CoordinateShiftState == 1 && g_LastGCode != GCODE_LENGTH_OFFSET_CANCEL) {
        g_CoordinateShiftState = g_LastGCode == GCODE_OSP_HEAD_MODE_CANCEL ? 1 : 2;
    }
    StepOverLetter(position, line);
}

// Notes an axis word that no coordinate code of its block took and that is no G92 word: under an
// active canned cycle it places a hole, or along the plane normal gives the hole bottom (1). Only such
// words make the cycle drill: the words of G10, G28, G51, G52, G53, G68 and G92 belong to their own
// code and neither drill nor change the cycle's bottom.
int NoteHoleWord(int axis)
{
    g_CycleAxisWordSeen = 1;
    return g_CannedCycleCode != GCODE_CYCLE_CANCEL && axis == g_PlaneNormalAxis;
}

int IsAxisReversed(int axis)
{
    if (axis == AXIS_ROTARY1) return g_Rotary1Reversed;
    if (axis == AXIS_ROTARY2) return g_Rotary2Reversed;
    return g_AxisCodeReversed[axis];
}

double Signed(int axis, double value) { return IsAxisReversed(axis) ? -value : value; }

// The "scaled" step: only while scaling is on and the block is not a G92 block.
void ScaleIfActive(int axis, double* value)
{
    if (g_Transforms.scalingOn && g_LastGCode != GCODE_COORDINATE_SETTING) ScaleAxisValue(axis, value);
}

double ScaleFactorOf(int axis)
{
    return g_Transforms.scalingUniform ? g_Transforms.scaleFactorP : g_Transforms.axisScaleFactors[axis];
}

void MarkAxisGiven(int axis)
{
    g_AxisWordGiven[axis] = 1;
    g_MoveChanged = 1;
}

void UpdateStatusWhileRunning()
{
    if (LoadRunFlag(g_RunMode) > RUN_IDLE) UpdateStatusBar();
}

int CurrentEntry()
{
    if (g_WorkOffsetIndex < 0 || g_WorkOffsetIndex >= WORK_OFFSET_COUNT) return -1;
    return g_WorkOffsetIndex;
}

// G10 L2 entry of the block (P number); -1 when it lies outside the work offset table.
int OffsetSettingEntry()
{
    if (g_BlockPNumber < 0 || g_BlockPNumber >= WORK_OFFSET_COUNT) return -1;
    return g_BlockPNumber;
}

// G10 L2: sets (or with add, increases) work offset entry P of axis. Only when P is the entry in use
// (or the external entry 0) does the active offset change, the G92 and local shifts kept; the tool
// stays where it is in the machine.
void SetWorkOffsetWord(int axis, double value, int add, int rebuildTriad)
{
    const int entry = OffsetSettingEntry();
    if (entry < 0) return;
    NoteWorkOffsetWrite();
    double& slot = g_WorkOffsets[entry].axis[axis];
    slot = add ? slot + value : value;
    const int inUse = CurrentEntry();
    if (inUse < 0 || (entry != 0 && entry != inUse)) return;
    AxisPosition next = g_ActiveWorkOffset;
    next.axis[axis] = ComposeWorkOffset(inUse).axis[axis];
    ChangeActiveWorkOffset(next);
    UpdateActiveWorkCoordinate();
    if (rebuildTriad) g_RebuildAxisTriad = 1;
}

// Reference return words (kind 1 G28/G30, kind 2 G29), held in single precision.
void SetReturnPointWord(int axis, double value, int incremental)
{
    const double single = (double)(float)value;
    if (g_ReferenceReturnKind == 1) {
        g_ReferenceReturn.intermediatePoint[axis] = single + (incremental ? g_NcMoveEnd.axis[axis] : 0.0);
        g_ReferenceReturn.intermediateGiven[axis] = 1;
    } else {
        g_ReferenceReturn.fromReferencePoint[axis] =
            single + (incremental ? g_ReferenceReturn.intermediatePoint[axis] : 0.0);
        g_ReferenceReturn.fromReferenceGiven[axis] = 1;
    }
}

// A machine-coordinate word (G53, HEIDENHAIN M91/M92, SIEMENS SUPA); returns the machine word.
double SetMachineWord(int axis, double value)
{
    double word = value;
    if (g_HeidenhainMachineM == MCODE_HEIDENHAIN_MACHINE_REFERENCE && g_ReferencePointGiven[0])
        word += g_ReferencePoints[0][axis];
    g_MachineAxisWords.axis[axis] = word;
    const double program = word - g_ActiveWorkOffset.axis[axis];
    g_NcTargetPosition.axis[axis] = program;
    g_NcCommandedPosition.axis[axis] = program;
    g_ControlPoint.axis[axis] = program;
    MarkAxisGiven(axis);
    return word;
}

// A linear word in machine coordinates, with the tool length difference on Z.
void SetMachineLinearWord(int axis, double value)
{
    const double word = SetMachineWord(axis, value);
    if (axis == AXIS_Z) {
        const double d = g_ToolLength - g_CurrentToolLength;
        if (g_ToolDirectionTilted) {
            for (int k = 0; k < 3; ++k) g_MachineAxisWords.axis[k] += d * g_ToolDirection[k];
        } else {
            g_MachineAxisWords.axis[AXIS_Z] += d;
        }
    }
    if (g_AutomaticToolOffset) {
        g_NcMoveEnd.axis[axis] = word - g_ActiveWorkOffset.axis[axis];
        g_NcTargetPosition.axis[axis] -= g_HeadTipOffset[axis];
        g_NcCommandedPosition.axis[axis] -= g_HeadTipOffset[axis];
    }
}

// The mirror image of point (X, Y, Z) as the block end reflects it (the mirror is its own inverse).
void ReflectByMirror(const double* point, double* image)
{
    for (int a = 0; a < 3; ++a) {
        image[a] = g_Transforms.mirrorOn && g_Transforms.mirrorAxes[a] ? 2.0 * g_Transforms.mirrorCentre[a] - point[a]
                                                                       : point[a];
    }
}

// A mirror word changes the frame, not where the tool stands (the block moves nothing): the target
// and the commanded position move by the change of the move end's pre-mirror point, turned back
// through an active coordinate rotation, so that the next block end leaves the tool where it is, an
// arc starts there and incremental words count from there. before: the pre-mirror point under the
// mirror as it was before the word.
void KeepToolThroughMirrorChange(const double* before)
{
    double after[3];
    ReflectByMirror(g_NcMoveEnd.axis, after);
    double d[3] = {after[0] - before[0], after[1] - before[1], after[2] - before[2]};
    if (g_CoordinateRotationState == 2) {
        // The block end turns the last level first, so the levels are undone from the first on.
        for (int i = 0; i < g_Transforms.rotationCount && i < 2; ++i) {
            const int a = g_Transforms.rotationPlaneAxes[i][0], b = g_Transforms.rotationPlaneAxes[i][1];
            const double c = g_Transforms.rotationCos[i], s = g_Transforms.rotationSin[i];
            const double da = d[a], db = d[b];
            d[a] = da * c + db * s;
            d[b] = db * c - da * s;
        }
    }
    for (int a = 0; a < 3; ++a) {
        g_NcTargetPosition.axis[a] += d[a];
        g_NcCommandedPosition.axis[a] += d[a];
    }
}

// The words of G50.1, G51.1 and G68.2; 0 when the code reads no word.
int ApplyHighCodeWord(int* position, const char* line, int axis)
{
    const int g = g_LastGCode;
    if (g != GCODE_MIRROR_CANCEL && g != GCODE_MIRROR && g != GCODE_TILTED_PLANE) return 0;
    const double value = ReadWordNumber(position, line);
    if (g == GCODE_TILTED_PLANE) {
        g_TiltedPlaneOrigin[axis] = value;
        return 1;
    }
    double before[3];
    ReflectByMirror(g_NcMoveEnd.axis, before);
    if (g == GCODE_MIRROR) {
        g_Transforms.mirrorCentre[axis] = value;
        g_Transforms.mirrorAxes[axis] = 1;
        g_Transforms.mirrorOn = 1;
    } else {
        g_Transforms.mirrorCentre[axis] = value;
        g_Transforms.mirrorAxes[axis] = 0;
        if (!(g_Transforms.mirrorAxes[(axis + 1) % 3] && g_Transforms.mirrorAxes[(axis + 2) % 3]))
            g_Transforms.mirrorOn = 0;
    }
    KeepToolThroughMirrorChange(before);
    return 1;
}

// A linear word X or Z under cylindrical interpolation; 0 for Y.
int ApplyCylindricalLinearWord(int axis, double value)
{
    if (axis == AXIS_X) {
        const int n = g_PlaneNormalAxis;
        double t = g_AxisCodeReversed[AXIS_Z] ? -value : value;
        if (g_LatheModeOn) t /= 2.0;
        if (g_IncrementalMode) t += g_NcCommandedPosition.axis[n];
        g_NcTargetPosition.axis[n] = t;
        g_NcCommandedPosition.axis[n] = t;
        MarkAxisGiven(AXIS_X);
        return 1;
    }
    if (axis == AXIS_Z) {
        double t = g_AxisCodeReversed[AXIS_Z] ? -value : value;
        if (g_IncrementalMode) t += g_NcCommandedPosition.axis[AXIS_Z];
        g_NcCommandedPosition.axis[AXIS_Z] = t;
        if (g_Transforms.scalingOn) ScaleAxisValue(AXIS_Z, &t);  // here also in a G92 block
        g_NcTargetPosition.axis[AXIS_Z] = t;
        MarkAxisGiven(AXIS_Z);
        return 1;
    }
    return 0;
}

// 1 when an X word is a diameter on this machine and dialect.
int IsDiameterX()
{
    if (!g_LatheModeOn) return 0;
    if (g_DialectMazak) return 1;
    if (!g_MachineLathe) return 0;
    if (g_DialectOsp) return !g_PolarInterpolationOn && !g_OspG138Active;
    return 1;
}

// A linear word that moves the tool, when no case before it took the word.
void ApplyOrdinaryLinearWord(int axis, double value)
{
    if (axis == AXIS_Z && g_DialectOsp && g_CannedCycle.ospReturnLevelNext) {
        double level = value;
        ScaleIfActive(AXIS_Z, &level);
        g_CannedCycle.returnLevel = level;
        g_CannedCycle.ospReturnLevelNext = 0;
        MarkAxisGiven(AXIS_Z);
        return;
    }
    double t = Signed(axis, value);
    if (g_IncrementalMode && g_LastGCode != GCODE_COORDINATE_SETTING) t += g_NcCommandedPosition.axis[axis];
    g_NcCommandedPosition.axis[axis] = t;
    if (axis == AXIS_X && IsDiameterX()) t /= 2.0;
    ScaleIfActive(axis, &t);
    g_NcTargetPosition.axis[axis] = t;
    if (g_LengthOffsetBlock && g_LengthOffsetType == 2) g_ToolAxisIndex = axis;
    MarkAxisGiven(axis);
}

// HEIDENHAIN I word: IPA / IPR in a polar block, IX / IY / IZ incremental axis words, IA / IB / IC
// incremental rotary words. 1 when handled.
int ApplyHeidenhainIWord(int* position, const char* line)
{
    const char* rest = line + *position;
    if (g_PolarBlock && rest[0] == 'P' && (rest[1] == 'A' || rest[1] == 'R')) {
        *position += 2;
        double value = 0.0;
        ReadPlainValue(position, line, &value);
        if (rest[1] == 'A') {
            g_PolarEndAngle = g_PolarAngle + value;
            g_PolarAngleIncremental = 1;
        } else {
            g_PolarRadius += value;
            g_ArcEndRadius = g_PolarRadius;
        }
        return 1;
    }
    if (rest[0] == 'X' || rest[0] == 'Y' || rest[0] == 'Z') {
        const int axis = rest[0] - 'X';
        ++*position;
        const double value = ReadWordNumber(position, line);
        const double t = value + g_NcCommandedPosition.axis[axis];
        if (g_CircleCentreBlock) {
            // CC IX, IY, IZ: the centre lies that far from the last programmed position; nothing moves.
            g_ArcCentre[axis] = t;
            g_PoleAxes |= 1 << axis;
            return 1;
        }
        // The commanded value moves on with the word: the next one counts from here.
        g_NcTargetPosition.axis[axis] = t;
        g_NcCommandedPosition.axis[axis] = t;
        return 1;
    }
    // IA, IB, IC: the incremental word of a rotary axis of the machine.
    const int rotary = g_MachineKind == 0 || rest[0] == ' ' ? -1
                       : rest[0] == g_Rotary1Letter         ? AXIS_ROTARY1
                       : rest[0] == g_Rotary2Letter         ? AXIS_ROTARY2
                                                            : -1;
    if (rotary >= 0) {
        ++*position;
        const double value = ReadWordNumber(position, line);
        g_HeidenhainRotaryWord = 1;
        if (value == 0.0) return 1;
        MarkAxisGiven(rotary);
        const double t = g_NcCommandedPosition.axis[rotary] + Signed(rotary, value);
        g_NcTargetPosition.axis[rotary] = t;
        g_NcCommandedPosition.axis[rotary] = t;
        return 1;
    }
    return 0;
}

}  // namespace

void ReadLinearAxisWord(int* position, const char* line, int axis)
{
    if (axis < 0 || axis > 2) return;
    BeginCoordinateWord(position, line);
    const int g = g_LastGCode;
    if (g == GCODE_LOCAL_COORDINATES && g_DialectCode == DIALECT_DEFAULT) {
        const double value = ReadWordNumber(position, line);
        const int entry = CurrentEntry();
        if (entry < 0) return;
        double& shift = g_LocalCoordinateShifts[entry].axis[axis];
        shift = g_IncrementalMode ? shift + value : value;
        return;
    }
    if (g_Transforms.ospRotationState == 1) {
        g_Transforms.ospRotationShift[axis] = ReadWordNumber(position, line);  // the origin of the rotated system
        return;
    }
    if (g_MachineCoordinateBlock) {
        SetMachineLinearWord(axis, ReadWordNumber(position, line));
        return;
    }
    if (g == GCODE_SCALING) {
        g_ScalingCentre[axis] = ReadWordNumber(position, line);
        return;
    }
    if (g >= GCODE_FOLDED_HIGH_FIRST && (axis != AXIS_Z || g <= GCODE_FOLDED_HIGH_LAST)) {
        ApplyHighCodeWord(position, line, axis);  // other such codes leave the word unread
        return;
    }
    if (g_CoordinateRotationState == 1) {
        if (g_Transforms.rotationCount < 0 || g_Transforms.rotationCount >= 2) return;  // a third centre is not read
        double value = ReadWordNumber(position, line);
        if (axis == AXIS_X && g_LatheModeOn) value /= 2.0;
        g_Transforms.rotationCentres[g_Transforms.rotationCount][axis] = value;
        return;
    }
    if (g_ReferenceReturnKind == 1 || g_ReferenceReturnKind == 2) {
        SetReturnPointWord(axis, ReadWordNumber(position, line), g_IncrementalMode);
        return;
    }
    if (g_OffsetSettingL == 2) {
        SetWorkOffsetWord(axis, ReadWordNumber(position, line), g_IncrementalMode, 1);
        return;
    }
    if (g != GCODE_COORDINATE_SETTING && NoteHoleWord(axis)) {
        g_CannedCycle.bottom = ReadWordNumber(position, line);
        return;
    }
    const double value = ReadWordNumber(position, line);
    if (g_DialectHeidenhain && g_CircleCentreBlock) {
        double centre = Signed(axis, value);
        ScaleIfActive(axis, &centre);
        g_ArcCentre[axis] = centre;
        g_PoleAxes |= 1 << axis;
        return;
    }
    if (g_CylindricalInterpolationOn && ApplyCylindricalLinearWord(axis, value)) return;
    ApplyOrdinaryLinearWord(axis, value);
}

void ReadIncrementalAxisWord(int* position, const char* line, int axis)
{
    if (axis < 0 || axis > 2) return;
    BeginCoordinateWord(position, line);
    const double value = ReadWordNumber(position, line);
    if (g_DialectCode == DIALECT_DEFAULT && g_LastGCode == GCODE_LOCAL_COORDINATES) {
        const int entry = CurrentEntry();
        if (entry >= 0) g_LocalCoordinateShifts[entry].axis[axis] += value;
        return;
    }
    if (g_ReferenceReturnKind == 1 || g_ReferenceReturnKind == 2) {
        SetReturnPointWord(axis, value, 1);
        return;
    }
    if (g_OffsetSettingL == 2) {
        SetWorkOffsetWord(axis, value, 1, 1);
        return;
    }
    if (g_LastGCode != GCODE_COORDINATE_SETTING && NoteHoleWord(axis)) {
        g_CannedCycle.bottom = value;
        return;
    }
    if (value == 0.0) return;  // U0 is no axis word at all
    MarkAxisGiven(axis);
    double t = g_NcCommandedPosition.axis[axis] + Signed(axis, value);
    g_NcCommandedPosition.axis[axis] = t;
    if (g_Transforms.scalingOn) ScaleAxisValue(axis, &t);  // also in a G92 block
    g_NcTargetPosition.axis[axis] = t;
    if (g_LengthOffsetBlock && g_LengthOffsetType == 2) g_ToolAxisIndex = axis;
}

void ReadIncrementalRotaryWord(int* position, const char* line, int axis)
{
    if (axis != AXIS_ROTARY1 && axis != AXIS_ROTARY2) return;
    const int column = *position + 1;
    BeginCoordinateWord(position, line);
    const double value = ReadWordNumber(position, line);
    if (!IsSaneAxisValue(value)) {
        RaiseWordRangeAlarm(column);
        return;
    }
    if (g_OffsetSettingL == 2) {
        SetWorkOffsetWord(axis, value, 1, 0);
        return;
    }
    if (g_ReferenceReturnKind == 1 || g_ReferenceReturnKind == 2) {
        SetReturnPointWord(axis, value, 1);
        return;
    }
    if (axis == AXIS_ROTARY2 && g_CylindricalInterpolationOn) {
        const int c = g_CylindricalAxisPlane == 0 ? AXIS_X : AXIS_Y;
        if (value != 0.0) MarkAxisGiven(AXIS_ROTARY2);
        const double t = Signed(AXIS_ROTARY2, value * g_CylinderLengthPerDegree) + g_NcCommandedPosition.axis[c];
        g_NcTargetPosition.axis[c] = t;
        g_NcCommandedPosition.axis[c] = t;
        return;
    }
    if (value == 0.0) return;
    MarkAxisGiven(axis);
    const double t = g_NcCommandedPosition.axis[axis] + Signed(axis, value);
    g_NcTargetPosition.axis[axis] = t;
    g_NcCommandedPosition.axis[axis] = t;
}

namespace {

// Rotary words on a lathe (or MAZAK) with automatic tool offset and rotary 1 lettered B move the tip.
int HeadTipFollowsRotary1()
{
    return (g_MachineLathe || g_DialectMazak) && g_AutomaticToolOffset && g_Rotary1Letter == 'B';
}

// A rotary word for rotary 2 lettered C, under cylindrical interpolation.
void ApplyCylindricalRotaryWord(double value)
{
    if (g_LastGCode == GCODE_CYLINDRICAL_INTERPOLATION) {
        g_CylinderRadius = value;
        if (value == 0.0) {
            g_CylindricalInterpolationState = 2;
        } else {
            g_CylindricalInterpolationState = 1;
            g_CylinderLengthPerDegree = DegreesToRadians(value);
            g_CylindricalAxisPlane = std::abs(g_PlaneCode) == PLANE_ZX ? 0 : 1;
        }
        UpdateStatusWhileRunning();
        return;
    }
    const int c = g_CylindricalAxisPlane == 0 ? AXIS_X : AXIS_Y;
    double t = value * g_CylinderLengthPerDegree;
    if (g_AxisCodeReversed[AXIS_Z]) t = -t;
    if (g_IncrementalMode) t += g_NcCommandedPosition.axis[c];
    g_NcTargetPosition.axis[c] = t;
    g_NcCommandedPosition.axis[c] = t;
    MarkAxisGiven(AXIS_ROTARY2);
}

// A rotary word that turns its rotary axis, when no case before it took the word.
void ApplyOrdinaryRotaryWord(int axis, double value)
{
    double t = Signed(axis, value);
    if (g_DialectHeidenhain) g_HeidenhainRotaryWord = 1;
    if (g_IncrementalMode && g_LastGCode != GCODE_COORDINATE_SETTING) t += g_NcCommandedPosition.axis[axis];
    g_NcTargetPosition.axis[axis] = t;
    g_NcCommandedPosition.axis[axis] = t;
    MarkAxisGiven(axis);
    if (axis == AXIS_ROTARY1 && HeadTipFollowsRotary1()) {
        ComputeHeadTipOffset(g_ActiveWorkOffset.axis[AXIS_ROTARY1] + g_NcTargetPosition.axis[AXIS_ROTARY1]);
    }
    if (g_DialectSiemens && (g_ToolCentreMode == 2 || g_OrientationByAngles)) {
        g_ToolCentreMode = 1;
        g_OrientationByAngles = 0;
        UpdateStatusWhileRunning();
    }
}

}  // namespace

void ReadRotaryWord(int* position, const char* line, int axis)
{
    if (axis != AXIS_ROTARY1 && axis != AXIS_ROTARY2) return;
    const int column = *position + 1;
    BeginCoordinateWord(position, line);
    const double value = ReadWordNumber(position, line);
    if (!IsSaneAxisValue(value)) {  // an angle of absurd magnitude is refused
        RaiseWordRangeAlarm(column);
        return;
    }
    const char letter = axis == AXIS_ROTARY1 ? g_Rotary1Letter : g_Rotary2Letter;
    if (g_LastGCode == GCODE_TILTED_PLANE) {
        // The angle goes to the follow angles only; the rotary target keeps its value.
        ++g_RotaryFollowKind;
        g_RotaryFollowAngles[axis - AXIS_ROTARY1] = value;
        return;
    }
    if (g_OffsetSettingL == 2) {
        SetWorkOffsetWord(axis, value, g_IncrementalMode, 0);
        return;
    }
    if (g_MachineCoordinateBlock) {
        const double word = SetMachineWord(axis, value);
        if (axis == AXIS_ROTARY1 && HeadTipFollowsRotary1()) ComputeHeadTipOffset(word);
        return;
    }
    if (axis == AXIS_ROTARY2 && letter == 'C' && g_PolarInterpolationOn) {
        if (g_DialectOsp && g_LastGCode == GCODE_OSP_POLAR_INTERPOLATION) {
            g_OspPolarC = value;
            return;
        }
        double y = value;
        if (g_IncrementalMode) y += g_NcCommandedPosition.axis[AXIS_Y];
        g_NcTargetPosition.axis[AXIS_Y] = y;
        g_NcCommandedPosition.axis[AXIS_Y] = y;
        MarkAxisGiven(AXIS_ROTARY2);
        return;
    }
    if (axis == AXIS_ROTARY2 && letter == 'C' && g_CylindricalInterpolationOn) {
        ApplyCylindricalRotaryWord(value);
        return;
    }
    if (g_ReferenceReturnKind == 1 || g_ReferenceReturnKind == 2) {
        SetReturnPointWord(axis, value, g_IncrementalMode);
        return;
    }
    ApplyOrdinaryRotaryWord(axis, value);
}

void ReadSpindlePositionWord(int* position, const char* line)
{
    StepOverLetter(position, line);
    const double value = ReadWordNumber(position, line);
    g_SpindleAxisPosition = value;
    if (g_IncrementalMode && g_LastGCode != GCODE_COORDINATE_SETTING) {
        g_SpindleAxisPosition += g_SpindleAxisCommanded;
    }
    g_SpindleAxisCommanded = g_SpindleAxisPosition;
}

namespace {

// The I, J or K word of axis (value at *position) as an arc centre, or in the vector mode as the tool
// axis: the arc-centre word of the block, kept for the running sums, scaled while scaling is on.
void SetArcCentreWord(int* position, const char* line, int axis)
{
    if (axis < 0 || axis > 2) return;
    const double value = ReadWordNumber(position, line);
    if (axis < 2 && g_MachineWire && g_MotionKind > MOTION_LINEAR && g_ToolCentreMode == 2) {
        g_WireArcWords[axis] = (g_AxisCodeReversed[axis] ? -value : value);
        g_IjkGiven = 1;
        g_ArcDefinitionKind = 1;
        return;
    }
    const double word = (g_AxisCodeReversed[axis] ? -value : value);
    g_ArcCentreWords[axis] = word;
    if ((axis == AXIS_X && g_IncrementalOtherChars[1]) || (axis == AXIS_Y && g_IncrementalOtherChars[2]) ||
        (axis == AXIS_Z && g_MachineWire)) {
        g_IjkAccumulators[axis] = word;
    }
    if (g_Transforms.scalingOn && g_ScaleEffect[axis] && g_LastGCode != GCODE_SCALING) {
        g_ArcCentreWords[axis] = word * ScaleFactorOf(axis);
    }
    g_IjkGiven = 1;
    // The FANUC family cuts the R arc of a block that gives both R and I, J, K, whichever stands first.
    if (!(g_DialectCode == DIALECT_DEFAULT && g_ArcRadiusGiven)) g_ArcDefinitionKind = 1;
}

// The I, J or K word of G68: the axis the rotation turns about (a value other than 0 names it).
void SetRotationAxisWord(int* position, const char* line, int axis)
{
    if (axis < 0 || axis > 2) return;
    const double value = ReadWordNumber(position, line);
    const double word = (g_AxisCodeReversed[axis] ? -value : value);
    g_ArcCentreWords[axis] = word;
    if ((axis == AXIS_X && g_IncrementalOtherChars[1]) || (axis == AXIS_Y && g_IncrementalOtherChars[2]) ||
        (axis == AXIS_Z && g_MachineWire)) {
        g_IjkAccumulators[axis] = word;
    }
    if (g_CoordinateRotationState == 1 && g_Transforms.rotationCount >= 0 && g_Transforms.rotationCount < 2 &&
        value != 0.0) {
        g_Transforms.rotationAxisCodes[g_Transforms.rotationCount] = axis + 1;
    }
}

}  // namespace

void ReadArcLetterMeaning(const CodeWord* claim, char letter, int* position, const char* line)
{
    const int axis = FindArcCentreAxis(letter);
    if (axis < 0) {
        double ignored = 0.0;
        ReadPlainValue(position, line, &ignored);
        return;
    }
    switch (claim->meaning) {
    case MEANS_TILTED_PLANE_ANGLE: g_TiltedPlaneAngles[axis] = ReadWordNumber(position, line); break;
    case MEANS_SCALE_FACTOR: g_Transforms.axisScaleFactors[axis] = ReadValueByUnit(claim->unit, position, line); break;
    case MEANS_OSP_CYCLE_DEPTHS:
        if (axis < 2) {
            g_CannedCycle.osp.values[axis] = ReadWordNumber(position, line);
            if (!g_CannedCycle.osp.peck) g_CannedCycle.osp.iGiven = 1;
        } else {
            ReadWordNumber(position, line);
        }
        break;
    case MEANS_ROTATION_AXIS: SetRotationAxisWord(position, line, axis); break;
    default: SetArcCentreWord(position, line, axis); break;  // an arc centre, or the vector mode's tool axis
    }
}

int FindArcCentreAxis(char letter)
{
    for (int a = 0; a < 3; ++a) {
        if (g_ArcCentreLetters[a] == letter && letter != ' ' && letter != '\0') return a;
    }
    return -1;
}

void ReadArcCentreWord(int* position, const char* line, int axis)
{
    if (axis < 0 || axis > 2) return;
    const int column = *position;
    const char letter = line[column];
    StepOverLetter(position, line);
    // HEIDENHAIN's I words (IX, IPA, IA ...) are read below; any other value must be a number.
    const char next = line[*position];
    const int heidenhainIWord =
        axis == AXIS_X && g_DialectHeidenhain && ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z'));
    if (!heidenhainIWord && CheckWordValue(*position - 1, position, line, "") != UNREAD_TEXT_NONE) return;
    if (g_DialectHeidenhain) {
        // HEIDENHAIN: I, J, K give the pole (the centre of arcs and polar moves), whatever the block's codes.
        const int g = g_LastGCode;
        if (g == GCODE_TILTED_PLANE) {
            g_TiltedPlaneAngles[axis] = ReadWordNumber(position, line);
        } else if (g == GCODE_SCALING) {
            // HEIDENHAIN's G51 reads no per-axis factor.
        } else if (axis == AXIS_X && ApplyHeidenhainIWord(position, line)) {
            // IX, IPA, IA ...
        } else if (heidenhainIWord) {
            CheckWordValue(*position - 1, position, line, "");  // an I word the dialect does not have: named
            return;
        } else {
            SetArcCentreWord(position, line, axis);
        }
        NoteGeneralWord(column, line[column]);
        return;
    }
    const CodeGrammar* by = nullptr;
    const CodeWord* claim = ClaimLetter(letter, &by);
    if (claim == nullptr || WaitsForLaterCode(letter, column, line)) {
        *position = column;
        KeepWordForBlockEnd(position, line);
        return;
    }
    ReadArcLetterMeaning(claim, letter, position, line);
    NoteBlockWord(column, line + column, 1, VERDICT_CLAIMED, claim->meaning, by);
}

void ReadIncrementalArcWord(int* position, const char* line, int axis)
{
    if (axis < 0 || axis > 2) return;
    StepOverLetter(position, line);
    const double value = ReadWordNumber(position, line);
    if (g_MachineWire && axis < 2) g_WireTaperMode = 1;
    g_IjkAccumulators[axis] += Signed(axis, value);
    g_ArcCentreWords[axis] = g_IjkAccumulators[axis];
    if (g_MachineWire && axis < 2 && g_Compensation.state == 2) {
        g_IjkAccumulators[axis] = 0.0;
        g_ArcCentreWords[axis] = 0.0;
    }
    if (g_Transforms.scalingOn && g_ScaleEffect[axis] && g_LastGCode != GCODE_SCALING) {
        g_ArcCentreWords[axis] *= ScaleFactorOf(axis);
    }
}

void ReadArcRadiusWord(int* position, const char* line)
{
    g_ArcStartRadius = ReadWordNumber(position, line);
    g_ArcDefinitionKind = 2;
    g_ArcRadiusGiven = 1;
}

// Coordinate-system G codes: work offset selection (G54 to G59, G54.1 P), local and machine
// coordinates, scaling, mirror image, coordinate rotation (G68 / G69 and the OSP forms), the tilted
// plane and rotary-follow codes, offset setting (G10) and the OSP coordinate codes.
#include "nc/gm_codes.h"

#include <cstring>

#include "machine_setup/controller/controller_definition.h"
#include "nc/coordinate_transforms.h"
#include "nc/interpreter_block_state.h"
#include "platform/ui/repaint_requests.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/work_coordinates.h"
#include "nc/block_end_position.h"
#include "nc/block_interpreter.h"
#include "nc/interpreter_state.h"
#include "nc/block_state.h"
#include "nc/gm_codes_internal.h"
#include "nc/nc_words.h"
#include "nc/unread_text.h"
#include "nc/work_shifts.h"

AxisPosition ComposeWorkOffset(int entry)
{
    if (entry < 0 || entry >= WORK_OFFSET_COUNT) return g_ActiveWorkOffset;
    AxisPosition offset;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        const double selected = entry != 0 ? g_WorkOffsets[entry].axis[a] : 0.0;  // 0: the external one alone
        offset.axis[a] = g_WorkShifts.coordinateSetShift.axis[a] + g_WorkOffsets[0].axis[a] + selected +
                         g_LocalCoordinateShifts[entry].axis[a];
    }
    return offset;
}

void ChangeActiveWorkOffset(const AxisPosition& next)
{
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        const double change = g_ActiveWorkOffset.axis[a] - next.axis[a];
        g_NcTargetPosition.axis[a] += change;
        g_NcCommandedPosition.axis[a] += change;
        g_NcPreviousPosition.axis[a] += change;
        g_NcMoveEnd.axis[a] += change;
        g_ControlPoint.axis[a] += change;
    }
    g_ActiveWorkOffset = next;
}

int SelectWorkOffsetEntry(int entry)
{
    if (entry < 0 || entry >= WORK_OFFSET_COUNT) return 0;
    ChangeActiveWorkOffset(ComposeWorkOffset(entry));
    g_WorkOffsetIndex = entry;
    g_ControlPoint = g_NcTargetPosition;
    UpdateActiveWorkCoordinate();
    return 1;
}

namespace {

// G54 to G59 and G54.1 (code 0): the entry by the code, G54.1 entry 7 (its ".1" right before the next
// word or the line end); a P word of G54 and G54.1 then selects an additional work offset.
void ApplyWorkOffsetCode(int code, int* position, const char* line)
{
    int entry = code - GCODE_WORK_OFFSET_1 + 1;
    if (code == GCODE_WORK_OFFSET_1 && *position >= 2 && line[*position - 2] == '.' && line[*position - 1] == '1') {
        entry = 7;
    }
    RedrawCoordinatePanels();
    SelectWorkOffsetEntry(entry);
}

// 1 when one of the arc-centre letters stands anywhere in the rest of the line.
int ArcCentreLetterFollows(const char* line, int position)
{
    for (const char* p = line + position; *p != '\0'; ++p) {
        for (int a = 0; a < 3; ++a) {
            if (*p == g_ArcCentreLetters[a]) return 1;
        }
    }
    return 0;
}

// Setting a rotation (code 0 G68, OSP G69): axis words now give the centre, I, J, K the axis, R the
// angle; the block completion turns the setting into the rotation.
void BeginRotationSetting(int* position, const char* line)
{
    g_CoordinateRotationState = 1;
    if (g_Transforms.rotationCount > 0 && g_Transforms.rotationAxisCodes[0] == 0) g_Transforms.rotationCount = 0;
    const int k = g_Transforms.rotationCount;
    if (k >= 0 && k < 2) {
        g_Transforms.rotationAngles[k] = 0.0;  // a G68 without an angle word uses "ROTATION ANGLE"
        g_Transforms.rotationAxisCodes[k] = 0;
        const int aboutOrigin = g_DialectOsp || ArcCentreLetterFollows(line, *position);
        for (int a = 0; a < 3; ++a) {
            if (aboutOrigin) g_NcTargetPosition.axis[a] = 0.0;
            g_Transforms.rotationCentres[k][a] = g_NcTargetPosition.axis[a];
        }
    }
    RedrawAxisLabels();
}

void CancelRotation()
{
    if (g_CoordinateRotationState > 0) g_CoordinateRotationState = 3;
    g_RotaryFollowState = -1;
    g_RotaryFollowKind = 0;
    UpdateStatusWhileRunning();
}

// OSP G68 text (recorded 69): drops the second rotation, or cancels the only one.
void DropOspRotation()
{
    if (g_Transforms.rotationCount >= 2) {
        g_Transforms.rotationCount = 1;
        g_Transforms.rotationAxisCodes[1] = 0;
        return;
    }
    CancelRotation();
}

void StartScaling()
{
    g_Transforms.scalingOn = 1;
    if (g_DialectCode == DIALECT_DEFAULT) {
        g_Transforms.scalingUniform = 0;
    } else {
        g_Transforms.scaleFactorP = 1.0;
        g_Transforms.scalingUniform = 1;
    }
    for (int a = 0; a < 3; ++a) {
        g_ScalingCentre[a] = g_NcTargetPosition.axis[a];
        g_Transforms.axisScaleFactors[a] = g_ScaleFactor[a];  // unless the block's I, J, K give its own
    }
}

void SetRotaryFollow(int state, int mode, int kind)
{
    g_RotaryFollowState = state;
    g_RotaryFollowMode = mode;
    g_RotaryFollowKind = kind;
    g_RebuildAxisTriad = 1;
    RedrawAxisLabels();
}

// G10: MAZAK G10.9 (the lathe mode by its X word) or offset setting.
void ApplyOffsetSettingCode(int decimal)
{
    if (g_DialectMazak && decimal == 9) return;
    if (g_ToolOffsetMemoryType > 0) g_OffsetSettingBlock = 1;
}

// OSP G127: rotation about Y given by the B word (only from a plain state).
void StartOspG127()
{
    if (g_CoordinateRotationState != 0 || g_PolarInterpolationOn || !g_OspG138Active) return;
    for (int a = 0; a < 3; ++a) {
        g_ArcCentreWords[a] = 0.0;
        g_NcTargetPosition.axis[a] = 0.0;
        g_Transforms.rotationCentres[0][a] = 0.0;
    }
    g_CoordinateRotationState = 1;
    g_Transforms.rotationCount = 0;
    g_Transforms.rotationAxisCodes[0] = 2;
    RedrawAxisLabels();
}

// The coordinate codes with an OSP meaning: local rotation, work offset selection by H, rotations (the
// G68 and G69 texts swapped by the reader), head mode, rotary following. -1 when the code has none.
int ApplyOspCoordinateCode(int code, int* position, const char* line)
{
    switch (code) {
    case GCODE_OSP_LOCAL_ROTATION:
        // A new shift and rotation replaces the one in force; X, Y, Z and P of the block give it, and
        // the end of the block takes the position in the new system (BeginOspRotation).
        EndOspRotation();
        g_Transforms.ospRotationAxes[0] = g_PlaneAxis1;
        g_Transforms.ospRotationAxes[1] = g_PlaneAxis2;
        g_Transforms.ospRotationAxes[2] = g_PlaneNormalAxis;
        g_Transforms.ospRotationState = 1;
        break;
    case GCODE_OSP_LOCAL_ROTATION_CANCEL: EndOspRotation(); break;  // the block's words are in the program's system
    case GCODE_OSP_WORK_OFFSET_APPLY: g_OspCoordinateSelectMode = 2; break;
    case GCODE_OSP_WORK_OFFSET_SELECT: g_OspCoordinateSelectMode = 1; break;
    case GCODE_OSP_ROTATION_CANCEL:
        if (g_CoordinateRotationState > 0) g_CoordinateRotationState = 3;
        break;
    case GCODE_OSP_ROTATION_ABOUT_Y: StartOspG127(); break;
    case GCODE_ROTATION: BeginRotationSetting(position, line); break;  // the OSP G69 text
    case GCODE_ROTATION_CANCEL: DropOspRotation(); break;              // the OSP G68 text
    case GCODE_OSP_HEAD_MODE: break;
    case GCODE_OSP_HEAD_MODE_CANCEL:
        if (g_OffsetApplyMode > 0) {
            g_OffsetApplyMode = 3;
            RedrawAxisLabels();
            UpdateMenuChecks();
        }
        break;
    case GCODE_OSP_ROTARY_FOLLOW: SetRotaryFollow(1, 1, g_RotaryFollowKind); break;
    case GCODE_OSP_ROTARY_FOLLOW_CANCEL:
        g_OspPlaneOrderCode = 313;
        g_LastGCode = GCODE_ROTATION_CANCEL;
        SetRotaryFollow(-1, 0, 0);
        break;
    default: return -1;  // (OSP selects work offsets by G15 / G16 H: its tables hold no G54 to G59)
    }
    return WORD_SCAN_GOES_ON;
}

// The coordinate codes of the default dialect alone: local and machine coordinates, tool axis control,
// work offsets, the tilted plane, rotation and offset setting. -1 when the code has none.
int ApplyDefaultDialectCoordinateCode(int code, int decimal, int* position, const char* line)
{
    switch (code) {
    case GCODE_LOCAL_COORDINATES: g_LocalCoordinateBlock = 1; break;
    case GCODE_TOOL_AXIS_CONTROL:
    case GCODE_TOOL_AXIS_CONTROL_TIP_KEPT:
        if (g_RotaryFollowState == 1) g_RotaryFollowMode = 1;
        RedrawAxisLabels();
        break;
    case GCODE_MACHINE_COORDINATES: g_MachineCoordinateBlock = 1; break;
    case GCODE_TILTED_PLANE:
        g_RotaryFollowState = 1;
        g_RotaryFollowKind = 0;
        break;
    case GCODE_ROTATION: BeginRotationSetting(position, line); break;
    case GCODE_ROTATION_CANCEL: CancelRotation(); break;
    case GCODE_OFFSET_SETTING: ApplyOffsetSettingCode(decimal); break;
    default:
        if (code < GCODE_WORK_OFFSET_1 || code > GCODE_WORK_OFFSET_6) return -1;
        ApplyWorkOffsetCode(code, position, line);
        break;
    }
    return WORD_SCAN_GOES_ON;
}

// The coordinate codes every dialect reads alike: scaling and rotary following. -1 for any other code.
int ApplySharedCoordinateCode(int code)
{
    switch (code) {
    case GCODE_SCALING_CANCEL: g_Transforms.scalingOn = 0; break;
    case GCODE_SCALING: StartScaling(); break;
    case GCODE_ROTARY_FOLLOW:
        g_RotaryFollowAngles[0] = g_MachinePosition.axis[AXIS_ROTARY1];
        g_RotaryFollowAngles[1] = g_MachinePosition.axis[AXIS_ROTARY2];
        for (int a = 0; a < 3; ++a) g_TiltedPlaneOrigin[a] = 0.0;
        SetRotaryFollow(1, 1, 3);
        break;
    case GCODE_ROTARY_FOLLOW_CANCEL: SetRotaryFollow(0, 0, 0); break;
    default: return -1;  // G92, G8110 and the rest: nothing at the word
    }
    return WORD_SCAN_GOES_ON;
}

}  // namespace

int ApplyCoordinateGCode(int code, int decimal, int* position, const char* line)
{
    int result = -1;
    if (g_DialectOsp) result = ApplyOspCoordinateCode(code, position, line);
    if (result < 0 && g_DialectCode == DIALECT_DEFAULT) {
        result = ApplyDefaultDialectCoordinateCode(code, decimal, position, line);
    }
    return result >= 0 ? result : ApplySharedCoordinateCode(code);
}

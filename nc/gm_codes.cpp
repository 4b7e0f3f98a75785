// The G word: reading and folding the code (decimal codes, OSP codes), the units codes, the motion,
// plane, compensation, length offset and canned cycle codes, and the naming of a code the dialect does
// not read. The coordinate-system codes are in gm_coordinate_codes.cpp, the M codes and the jump in
// m_codes.cpp.
#include "nc/gm_codes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "nc/cycle_state.h"
#include "nc/block_interpreter.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "machine_setup/machine/inverse_kinematics.h"
#include "nc/block_state.h"
#include "nc/block_words.h"
#include "nc/dialect_keywords.h"
#include "nc/gm_codes_internal.h"
#include "nc/motion_delivery.h"
#include "nc/nc_words.h"
#include "nc/nurbs.h"
#include "nc/tilted_planes.h"
#include "nc/unread_text.h"
#include "nc/word_grammar.h"
#include "nc/compensation_state.h"
#include "nc/reference_return.h"
#include "machine_setup/tools/tool_length_reference.h"
#include "nc/nc_alarms.h"

namespace {

// The digit after the point of the G word that ends at next (the start of the next word), blanks and
// tabs before it stepped back over; -1 when the word has no decimal.
int DecimalOfWord(const char* line, int letter, int next)
{
    int q = next;
    while (q > letter + 1 && (line[q - 1] == ' ' || line[q - 1] == '\t')) --q;
    if (q - 2 <= letter || line[q - 2] != '.') return -1;
    const char d = line[q - 1];
    return d >= '0' && d <= '9' ? d - '0' : -1;
}

// The codes written with a decimal that are recorded as one number: the whole part and the digit as
// written, the code recorded, and whether only the default dialect folds it.
struct DecimalCodeFold {
    int written;
    int decimal;
    int recorded;
    int defaultDialectOnly;
};
constexpr DecimalCodeFold kDecimalCodeFolds[] = {
    {7, 1, GCODE_CYLINDRICAL_INTERPOLATION, 0},    // G7.1
    {53, 1, GCODE_TOOL_AXIS_CONTROL, 0},           // G53.1
    {53, 6, GCODE_TOOL_AXIS_CONTROL_TIP_KEPT, 0},  // G53.6
    {68, 2, GCODE_TILTED_PLANE, 0},                // G68.2
    {50, 1, GCODE_MIRROR_CANCEL, 1},               // G50.1
    {51, 1, GCODE_MIRROR, 1},                      // G51.1
};

// The code recorded for code written with the digit decimal after a point (-1: no decimal).
int FoldDecimalCode(int code, int decimal)
{
    if (decimal < 0) return code;
    for (const DecimalCodeFold& f : kDecimalCodeFolds) {
        if (code != f.written || decimal != f.decimal) continue;
        if (f.defaultDialectOnly && g_DialectCode != DIALECT_DEFAULT) return code;
        return f.recorded;
    }
    return code;
}

// OSP writes three canned cycles 200 above their codes: G274, G283 and G284 are read as G74, G83, G84.
int OspCycleCodeRead(int code)
{
    switch (code) {
    case GCODE_OSP_LEFT_TAPPING: return GCODE_LEFT_TAPPING;
    case GCODE_OSP_DEEP_HOLE_PECK: return GCODE_DEEP_HOLE_PECK;
    case GCODE_OSP_TAPPING: return GCODE_TAPPING;
    default: return code;
    }
}

static_assert(GCODE_ARC_CCW - GCODE_RAPID == MOTION_ARC_CCW - MOTION_RAPID &&
                  GCODE_OSP_ARC_CCW - GCODE_OSP_RAPID == MOTION_ARC_CCW - MOTION_RAPID,
              "G00 to G03 and OSP G100 to G103 give the motion kinds in their order");

// G00 to G03 (and the OSP forms): the motion kind of the block; the canned cycle ends.
void SetMotionKind(int kind, int planeSwap)
{
    if (planeSwap && g_PlaneCode < 0 && kind >= MOTION_ARC_CW) kind = 5 - kind;
    g_MotionKind = kind;
    g_BlockMotionKind = kind;
    if (kind >= MOTION_ARC_CW) g_ArcMirrorPending = 1;
    g_CannedCycleCode = GCODE_CYCLE_CANCEL;
    g_CannedCycle.rPoint = 0.0;
}

// G04: a dwell block; its P (X of the FANUC family, F of OSP) is the dwell, taken where it stands.
int ReadDwellCode()
{
    g_DwellBlock = 1;
    return WORD_SCAN_GOES_ON;
}

int StartNurbs(int* position, char knotLetter)
{
    g_NurbsKnotLetter = knotLetter;
    ReadNurbsBlock(*position);
    g_MotionKind = MOTION_NURBS_SPAN;
    return WORD_SCAN_ENDS;
}

void SetPlane(int code)
{
    g_BlockPlaneCode = code;
    g_PlaneCode = code;
    SelectPlane();
    SetToolAxisByLengthOffsetType(-1);
}

void StartCylindrical(int plane)
{
    g_PlaneCode = plane;
    SelectPlane();
    UpdateStatusWhileRunning();
}

// OSP G136 / G138: polar interpolation off (G136 only) and the cylindrical cancel.
void EndOspInterpolation(int code)
{
    if (code == GCODE_OSP_INTERPOLATION_CANCEL) {
        if (g_OspG138Active) {
            g_OspG138Active = 0;
            if (g_NcTargetPosition.axis[AXIS_Y] != 0.0) {
                g_AxisWordGiven[AXIS_Y] = 1;
                g_MoveChanged = 1;
            }
            g_NcTargetPosition.axis[AXIS_Y] = 0.0;
            g_NcCommandedPosition.axis[AXIS_Y] = 0.0;
        }
        g_PolarInterpolationState = 2;
        g_PolarInterpolationOn = 0;
        UpdateStatusWhileRunning();
    } else {
        g_OspG138Active = 1;
    }
    if (g_CylindricalInterpolationOn) {
        g_CylindricalInterpolationState = 2;
        StartCylindrical(PLANE_ZX);
    }
}

// G40: compensation cancel (and the wire taper end).
void CancelCompensation()
{
    if (g_MachineWire) {
        const int mode = g_Compensation.side == 1 ? 2 : 0;
        g_PlaneRotationMode = mode;
        g_SecondRotationMode = mode;
        g_SecondRotationAngle = g_BlockSnapshot.secondRotationAngle;
        g_PlaneRotationAngle = 0.0;
        g_IjkAccumulators[0] = 0.0;
        g_IjkAccumulators[1] = 0.0;
    }
    g_Compensation.side = 0;
    if (g_Compensation.state == 1) g_Compensation.state = 2;
}

// G41 / G42: compensation side and radius.
void StartCompensation(int side)
{
    if (g_PlaneCode < 0) side = -side;
    double radius = 0.0;
    if (g_DialectHeidenhain || g_CylindricalInterpolationOn) {
        const int t = g_SpindleToolNumber;
        const double d = t >= 0 && t < TOOL_OFFSET_COUNT ? (double)g_ToolOffsetD[t] : 0.0;
        if (d == 0.0)
            radius = g_CurrentTool.diameter * 0.5;
        else
            radius = d + (double)g_ToolOffsetD2[t];
    } else {
        const int n = g_DWordNumber;
        if (n >= 0 && n < TOOL_OFFSET_COUNT) radius = (double)g_ToolOffsetD[n] + (double)g_ToolOffsetD2[n];
    }
    g_Compensation.side = side;
    g_Compensation.value = side * radius;
    if (g_Compensation.state == 0) g_Compensation.state = 1;
}

// The length offset of the block's H number for G43 (sign +1) or G44 (-1).
void SetLengthOffset(int sign)
{
    const double h = ToolLengthOffsetOf(g_HWordNumber);
    g_ToolLengthOffset = sign > 0 ? WithHolderOffset(h) : WithHolderOffset(0.0) - h;
    g_PendingToolLengthShift = g_ToolLengthOffset;
}

void ApplyMazakLengthCode()
{
    if (!g_DialectMazak) return;
    g_MazakHeadOffsetMode = 0;
    if (g_AutomaticToolOffset && g_Rotary1Letter == 'B') ComputeHeadTipOffset(g_MachineAxisWords.axis[AXIS_ROTARY1]);
}

// OSP G169 and G43.4: tool centre point on.
void StartToolCentrePoint()
{
    g_ToolLengthCompOn = 1;
    g_ToolCentreOn = 1;
    if (g_ToolCentreModeAtStart == 0) g_ToolCentreMode = 1;
    SetLengthOffset(1);
    UpdateStatusWhileRunning();
}

// G43 family (code 0).
void ApplyLengthOffsetCode(int decimal, int sign)
{
    const int rotary = g_MachineKind != MACHINE_NONE;
    if (sign > 0 && rotary && decimal == 4) {
        StartToolCentrePoint();
        return;
    }
    if (sign > 0 && rotary && decimal == 5) {
        g_ToolLengthCompOn = 1;
        g_RotarySolutionMemory = 0;
        if (g_ToolCentreModeAtStart == 0) g_ToolCentreMode = 2;
        g_ToolCentreOn = 1;
        SetLengthOffset(1);
        for (int k = 0; k < 3; ++k) g_ToolAxisAtSwitchOn[k] = g_ToolAxisVector[k];
        UpdateStatusWhileRunning();
        return;
    }
    g_ToolLengthCompOn = sign;
    SetLengthOffset(sign);
    SetToolAxisByLengthOffsetType(AXIS_Z);
    g_LengthOffsetBlock = 1;
    ApplyMazakLengthCode();
}

// G49 (code 0), OSP G170 and HEIDENHAIN M129: length offset and tool centre point off.
void CancelLengthOffset(int clearComp, int mazak)
{
    if (g_ToolLengthCompOn && g_G49Mode == 1) g_CoordinateShiftState = 1;
    if (clearComp) g_ToolLengthCompOn = 0;
    if (g_ToolCentreMode != 0) {
        g_ToolCentreOn = 2;
        SetAllPositionsFromStartPoint();
    }
    g_ToolCentreMode = g_ToolCentreModeAtStart;
    if (mazak) ApplyMazakLengthCode();
    UpdateStatusWhileRunning();
    UpdateMenuChecks();
    g_ToolLengthOffset = 0.0;
}

// 1 for the canned cycle codes of the controller's dialect: G70 to G89 (OSP and HEIDENHAIN), in the
// default dialect the drilling cycles G73, G74, G76 and G80 to G89 alone.
int IsCycleCodeOfDialect(int code)
{
    if (code < GCODE_CYCLE_FIRST || code > GCODE_CYCLE_LAST) return 0;
    if (g_DialectCode != DIALECT_DEFAULT) return 1;
    return code == GCODE_HIGH_SPEED_PECK || code == GCODE_LEFT_TAPPING || code == GCODE_FINE_BORING ||
           code >= GCODE_CYCLE_CANCEL;
}

// G70 to G89.
void ApplyCycleCode(int code)
{
    if (g_DialectOsp) {
        g_CannedCycle.osp = OspCycleParameters{};
        if (code == GCODE_OSP_RETURN_LEVEL) {
            g_CannedCycle.ospReturnLevelNext = 1;
            return;
        }
    }
    if (g_DialectHeidenhain) {
        g_DefinedCycleCode = code;
        return;
    }
    g_CannedCycle.incrementalMode = g_IncrementalMode;
    g_CannedCycleCode = code;
    const int n = g_PlaneNormalAxis;
    if (code == GCODE_HIGH_SPEED_PECK || code == GCODE_LEFT_TAPPING || code == GCODE_FINE_BORING ||
        (code >= GCODE_DRILLING && code <= GCODE_CYCLE_LAST)) {
        g_CannedCycle.repeatCount = 1;
        g_CannedCycle.initialLevel = g_NcPreviousPosition.axis[n];
    } else if (code == GCODE_CYCLE_CANCEL) {
        g_CannedCycle.rPoint = 0.0;
        if (g_CycleReturnToInitial == 0) g_NcCommandedPosition.axis[n] = g_NcPreviousPosition.axis[n];
    } else {
        g_CannedCycleCode = GCODE_CYCLE_CANCEL;
        g_CannedCycle.rPoint = 0.0;
    }
}

// The units codes: an inch code stops the block with NC alarm 13, which names the code; a metric code
// is what the simulation assumes and has no effect.
enum UnitsCode { UNITS_NONE = -1, UNITS_METRIC = 0, UNITS_INCH = 1 };
constexpr int kMetricInput = 21;             // G21
constexpr int kMetricInputOld = 71;          // G71, the counterpart of G70
constexpr int kSiemensMetricInputAll = 710;  // SIEMENS G710

// The units the code selects in the controller's dialect: G20 and G21 (FANUC family and OSP), G70 and
// G71 (FANUC family, SIEMENS and HEIDENHAIN), G700 (FANUC family and SIEMENS) and G710 (SIEMENS).
int UnitsOfCode(int code)
{
    const int fanucFamily = g_DialectCode == DIALECT_DEFAULT && !g_DialectSiemens;
    const int twenties = fanucFamily || g_DialectOsp;
    const int seventies = g_DialectCode == DIALECT_DEFAULT || g_DialectHeidenhain;
    if ((twenties && code == GCODE_INCH_INPUT) || (seventies && code == GCODE_SIEMENS_INCH_INPUT) ||
        (g_DialectCode == DIALECT_DEFAULT && code == GCODE_SIEMENS_INCH_INPUT_ALL)) {
        return UNITS_INCH;
    }
    if ((twenties && code == kMetricInput) || (seventies && code == kMetricInputOld) ||
        (g_DialectSiemens && code == kSiemensMetricInputAll)) {
        return UNITS_METRIC;
    }
    return UNITS_NONE;
}

// -1 when the code selects no units, else a WordScanResult.
int ApplyUnitsCode(int code)
{
    const int units = UnitsOfCode(code);
    if (units == UNITS_NONE) return -1;
    if (units == UNITS_METRIC) return WORD_SCAN_GOES_ON;
    const int raised = g_NcAlarmCode == NC_ALARM_NONE;
    RaiseInchInputAlarm();
    if (raised) std::snprintf(g_InchInputWord, sizeof g_InchInputWord, "G%d", code);
    return WORD_SCAN_ENDS;
}

// G12.1 and OSP G137: polar interpolation on.
void StartPolarInterpolation()
{
    g_PolarInterpolationState = 1;
    g_PolarInterpolationOn = 1;
    UpdateStatusWhileRunning();
}

// OSP and HEIDENHAIN G56: the length offset of the block's H number.
void StartLengthOffsetByH()
{
    g_ToolLengthCompOn = 1;
    SetLengthOffset(1);
}

// The motion codes with an OSP meaning: the G100 series, the arcs without the reversed-plane swap,
// cylindrical and polar interpolation and their cancel, tool centre point, G53 and G56 length offsets.
// -1 when the code has none.
int ApplyOspMotionCode(int code)
{
    switch (code) {
    case GCODE_OSP_RAPID:
    case GCODE_OSP_LINEAR:
    case GCODE_OSP_ARC_CW:
    case GCODE_OSP_ARC_CCW: SetMotionKind(code - GCODE_OSP_RAPID + MOTION_RAPID, 1); break;
    case GCODE_OSP_FIXED_ARC_CW: SetMotionKind(MOTION_ARC_CW, 0); break;
    case GCODE_OSP_FIXED_ARC_CCW: SetMotionKind(MOTION_ARC_CCW, 0); break;
    case GCODE_OSP_CYLINDRICAL_INTERPOLATION:
        g_CylindricalInterpolationState = 1;
        g_CylindricalInterpolationOn = 1;
        if (g_ZCeCoordinate)
            g_CylindricalAxisPlane = 0, g_PlaneCode = PLANE_ZX;
        else
            g_CylindricalAxisPlane = 1, g_PlaneCode = PLANE_YZ;
        StartCylindrical(g_PlaneCode);
        break;
    case GCODE_OSP_POLAR_INTERPOLATION: StartPolarInterpolation(); break;
    case GCODE_OSP_INTERPOLATION_CANCEL:
    case GCODE_OSP_Y_AXIS_MODE: EndOspInterpolation(code); break;
    case GCODE_OSP_TOOL_CENTRE_POINT: StartToolCentrePoint(); break;
    case GCODE_OSP_TOOL_CENTRE_POINT_CANCEL: CancelLengthOffset(1, 0); break;
    case GCODE_OSP_LENGTH_OFFSET_CANCEL:
        if (!g_AutoLengthOffset) {
            g_ToolLengthOffset = 0.0;
            g_ToolLengthCompOn = 0;
        }
        break;
    case GCODE_LENGTH_OFFSET_ON: StartLengthOffsetByH(); break;
    default: return -1;
    }
    return WORD_SCAN_GOES_ON;
}

// The motion codes of the default dialect alone (MAZAK and SIEMENS included): polar interpolation
// G12.1 / G13.1, length offsets G43, G44 and G49, and G91.1, which asks for the incremental arc
// centres every arc is read with and so changes nothing (plain G91 is taken by the shared codes).
// -1 when the code has none.
int ApplyDefaultDialectMotionCode(int code, int decimal)
{
    switch (code) {
    case GCODE_INCREMENTAL:
        if (decimal != 1) return -1;
        break;
    case GCODE_POLAR_INTERPOLATION:
        if (decimal != 1) return -1;
        StartPolarInterpolation();
        break;
    case GCODE_POLAR_INTERPOLATION_CANCEL:
        if (decimal != 1) return -1;
        if (g_PolarInterpolationOn) g_PolarInterpolationState = 2;
        g_PolarInterpolationOn = 0;
        UpdateStatusWhileRunning();
        break;
    case GCODE_LENGTH_OFFSET_PLUS: ApplyLengthOffsetCode(decimal, 1); break;
    case GCODE_LENGTH_OFFSET_MINUS: ApplyLengthOffsetCode(decimal, -1); break;
    case GCODE_LENGTH_OFFSET_CANCEL: CancelLengthOffset(1, 1); break;
    default: return -1;
    }
    return WORD_SCAN_GOES_ON;
}

// MAZAK G122.1 / G123.1: milling or turning mode. -1 for any other code.
int ApplyMazakMotionCode(int code, int decimal)
{
    if ((code != GCODE_MAZAK_MILLING_MODE && code != GCODE_MAZAK_TURNING_MODE) || decimal != 1) return -1;
    g_LatheModeOn = code == GCODE_MAZAK_TURNING_MODE ? 1 : 0;
    return WORD_SCAN_GOES_ON;
}

// HEIDENHAIN G56: the length offset by H. -1 for any other code.
int ApplyHeidenhainMotionCode(int code)
{
    if (code != GCODE_LENGTH_OFFSET_ON) return -1;
    StartLengthOffsetByH();
    return WORD_SCAN_GOES_ON;
}

// The motion, plane, interpolation and compensation codes every dialect reads alike; -1 when the code
// is none of them.
int ApplySharedMotionCode(int code, int decimal, int* position)
{
    if (code >= GCODE_RAPID && code <= GCODE_ARC_CCW)
        SetMotionKind(code - GCODE_RAPID + MOTION_RAPID, 1);
    else if (code == GCODE_NURBS_Q)
        return StartNurbs(position, 'Q');
    else if (code == GCODE_DWELL)
        return ReadDwellCode();
    else if (code == GCODE_NURBS && decimal == 2)
        return StartNurbs(position, 'K');
    else if (code == GCODE_CYLINDRICAL_INTERPOLATION) {
        g_CylindricalInterpolationOn = 1;
        const int plane = std::abs(g_PlaneCode);
        if (plane == PLANE_ZX || plane == PLANE_YZ) {
            g_CylindricalAxisPlane = plane == PLANE_ZX ? 0 : 1;
            SelectPlane();
        }
        UpdateStatusWhileRunning();
    } else if (code >= GCODE_PLANE_XY && code <= GCODE_PLANE_YZ)
        SetPlane(code);
    else if (code == GCODE_ABSOLUTE || code == GCODE_INCREMENTAL)
        g_IncrementalMode = code == GCODE_INCREMENTAL ? 1 : 0;
    else if (code == GCODE_RETURN_TO_INITIAL_LEVEL || code == GCODE_RETURN_TO_R_LEVEL) {
        g_CycleReturnToInitial = code == GCODE_RETURN_TO_INITIAL_LEVEL ? 1 : 0;
    } else if (code >= GCODE_MACRO_CALL && code <= GCODE_MACRO_MODAL_CANCEL)
        return WORD_SCAN_ENDS;
    else if (code >= GCODE_REFERENCE_CHECK && code <= GCODE_SECOND_REFERENCE_RETURN) {
        static const int kinds[4] = {3, 1, 2, 1};  // G27 to G30
        g_ReferenceReturnKind = kinds[code - GCODE_REFERENCE_CHECK];
        if (code == GCODE_REFERENCE_RETURN) g_ReferenceReturn.pointIndex = 0;
        if (code == GCODE_SECOND_REFERENCE_RETURN) g_ReferenceReturn.pointIndex = 1;
    } else if (code == GCODE_CORNER_ARC)
        g_CornerArcBlock = 1;
    else if (code == GCODE_COMPENSATION_CANCEL)
        CancelCompensation();
    else if (code == GCODE_COMPENSATION_LEFT || code == GCODE_COMPENSATION_RIGHT) {
        StartCompensation(code == GCODE_COMPENSATION_LEFT ? 1 : -1);
    } else if (IsCycleCodeOfDialect(code))
        ApplyCycleCode(code);
    else
        return -1;
    return WORD_SCAN_GOES_ON;
}

// Motion, plane, interpolation and compensation codes; -1 when the code is none of them. A code the
// controller's dialect gives its own meaning is taken by that dialect; the rest mean the same in all.
int ApplyMotionGCode(int code, int decimal, int* position)
{
    int result = -1;
    if (g_DialectSiemens) result = ApplySiemensGCode(code, decimal);
    if (result < 0 && g_DialectOsp) result = ApplyOspMotionCode(code);
    if (result < 0 && g_DialectCode == DIALECT_DEFAULT) result = ApplyDefaultDialectMotionCode(code, decimal);
    if (result < 0 && g_DialectMazak) result = ApplyMazakMotionCode(code, decimal);
    if (result < 0 && g_DialectHeidenhain) result = ApplyHeidenhainMotionCode(code);
    return result >= 0 ? result : ApplySharedMotionCode(code, decimal, position);
}

// The feed modes: how the F word is read until another one (nc/block_completion.cpp turns the feed
// into one per minute).
void ApplyFeedModeCode(int code)
{
    if (code == GCODE_INVERSE_TIME_FEED) g_FeedMode = FEED_INVERSE_TIME;
    if (code == GCODE_FEED_PER_MINUTE) g_FeedMode = FEED_PER_MINUTE;
    if (code == GCODE_FEED_PER_REVOLUTION) g_FeedMode = FEED_PER_REVOLUTION;
}

}  // namespace

int ReadGWord(int* position, const char* line)
{
    const int letter = *position;
    ++*position;
    if (g_RunFromMemory && std::strncmp(line + *position, "OTO", 3) == 0 && IsKeywordKnown("GOTO")) {
        return ReadGotoWord(position, line);
    }
    const int unread = CheckWordValue(letter, position, line, "");  // a G with no number reads no code
    if (unread != UNREAD_TEXT_NONE) return unread == UNREAD_TEXT_BLOCK ? WORD_SCAN_ENDS : WORD_SCAN_GOES_ON;
    int written = 0;
    ReadIntegerWord(position, line, &written);
    int code = g_DialectOsp ? OspCycleCodeRead(written) : written;
    if (g_ReportCheckRunning && code >= 0 && code < USED_CODE_TABLE_SIZE) g_UsedGCodes[code] = 1;
    const int decimal = DecimalOfWord(line, letter, *position);
    const CodeGrammar* row = FindGCodeGrammarOf(g_BlockGrammar.dialect, code, decimal);
    code = FoldDecimalCode(code, decimal);
    if (g_DialectOsp && (code == GCODE_ROTATION || code == GCODE_ROTATION_CANCEL)) {
        code = code == GCODE_ROTATION ? GCODE_ROTATION_CANCEL : GCODE_ROTATION;  // OSP G68 drops, G69 sets
    }
    g_LastGCode = code;
    if (row == nullptr) {
        // A code the dialect does not read: named with the rest of the block, which is not read either
        // (its words are the code's arguments).
        NoteUnreadGCode(written, decimal, line, letter);
        return WORD_SCAN_ENDS;
    }
    NoteBlockCode(row);
    NoteBlockWord(letter, line + letter, 1, VERDICT_CODE, MEANS_NONE, row);
    int result = ApplyUnitsCode(code);
    if (result < 0) result = ApplyMotionGCode(code, decimal, position);
    if (result < 0) result = ApplyCoordinateGCode(code, decimal, position, line);
    if (result < 0) {
        // A code that changes only the feed or a state of the machine: nothing of the path.
        ApplyFeedModeCode(code);
        result = WORD_SCAN_GOES_ON;
        if (row->rest == REST_OWN_TEXT) {
            // Its words are its own (G22's limits, SIEMENS G25's speed, G111's pole) and move nothing;
            // any other word makes the block one the dialect does not read.
            if (!TakeRestAsCodeWords(row, position, line)) NoteUnreadGCode(written, decimal, line, letter);
            return WORD_SCAN_ENDS;
        }
    }
    // A code that ends the scan leaves no word of the block unjudged: its own are taken, the others named.
    if (result == WORD_SCAN_ENDS && row->rest != REST_OWN_TEXT) JudgeRestOfBlock(row, *position, line);
    return result;
}

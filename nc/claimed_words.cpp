// The meanings the codes of a block give the words they take: R, P, Q, L, K, W and B by the code that
// claimed them (the arc-centre letters are nc/coordinate_words.cpp's), read by the rule of the code's
// row, and the block's sub-program call and return, made once its words are read.
#include "nc/claimed_words.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/mcode_names.h"
#include "nc/coordinate_transforms.h"
#include "nc/cycle_state.h"
#include "nc/block_completion.h"
#include "nc/block_interpreter.h"
#include "nc/block_state.h"
#include "nc/coordinate_words.h"
#include "nc/dialect_keywords.h"
#include "nc/gm_codes.h"
#include "nc/heidenhain_cycle.h"
#include "nc/interpreter_block_state.h"
#include "nc/interpreter_state.h"
#include "nc/nc_words.h"
#include "nc/pass_memories.h"
#include "nc/subprogram_calls.h"
#include "nc/subprograms.h"
#include "nc/unread_text.h"
#include "nc/reference_return.h"
#include "platform/os/angles.h"
#include "platform/os/text.h"
#include "machine_setup/tools/tool_length_reference.h"

BlockCall g_BlockCall = {};

namespace {

// The rotation angle of a G68 block (OSP G69: P about Z, Q about Y, R about X): into g_Transforms.rotationAngles
// at the count, with the rotation's axis code first for OSP.
void ReadRotationAngle(int unit, int* position, const char* line, int ospAxisCode)
{
    const int k = g_Transforms.rotationCount;
    if (k < 0 || k >= 2) {
        ReadValueByUnit(unit, position, line);  // a third rotation is not set
        return;
    }
    if (ospAxisCode > 0) g_Transforms.rotationAxisCodes[k] = ospAxisCode;
    g_Transforms.rotationAngles[k] = ReadValueByUnit(unit, position, line);
}

// G10 R word: the value goes into tool offset entry P by memory type and L number.
void SetToolOffsetByG10(int* position, const char* line)
{
    const int column = *position;
    const double read = ReadWordNumber(position, line);
    if (!g_OffsetSettingBlock) return;  // no offset memory type: nothing is set
    const int p = g_BlockPNumber;
    if (p < 0 || p >= TOOL_OFFSET_COUNT || !(std::fabs(read) <= FLT_MAX)) {
        RaiseWordRangeAlarm(column);
        return;
    }
    float* first = nullptr;
    float* second = nullptr;
    const int l = g_OffsetSettingL;
    switch (g_ToolOffsetMemoryType) {
    case TOOL_OFFSET_MEMORY_A: first = g_ToolOffsetH, second = g_ToolOffsetD; break;
    case TOOL_OFFSET_MEMORY_B:
        if (l == 10)
            first = g_ToolOffsetH, second = g_ToolOffsetD;
        else
            first = g_ToolOffsetH2, second = g_ToolOffsetD2;
        break;
    case TOOL_OFFSET_MEMORY_C:
        if (l == 10)
            first = g_ToolOffsetH;
        else if (l == 11 || l == 1)
            first = g_ToolOffsetH2;
        else if (l == 12)
            first = g_ToolOffsetD;
        else
            first = g_ToolOffsetD2;
        break;
    default: return;
    }
    const float value = (float)read;
    NoteToolOffsetWrite();
    for (float* memory : {first, second}) {
        if (memory == nullptr) continue;
        memory[p] = g_IncrementalMode ? memory[p] + value : value;
    }
}

// The block's P number of G10 (offset memory entry or work offset row).
void ReadOffsetSettingP(int* position, const char* line)
{
    const int column = *position;
    int p = ReadIntegerNumber(position, line);
    if (g_OffsetSettingL == 20) {
        p = p >= 0 && p < WORK_OFFSET_COUNT ? p + 6 : -1;  // extended rows: P + 6
        g_OffsetSettingL = 2;
    }
    if (g_OffsetSettingL == 2 && (p < 0 || p >= WORK_OFFSET_COUNT)) {
        RaiseWordRangeAlarm(column);
        p = -1;  // no row is written
    }
    g_BlockPNumber = p;
}

// G54 P or G54.1 P: the additional work offset P (row P + 6).
void SelectAdditionalWorkOffset(int* position, const char* line)
{
    const int column = *position;  // the P's column, from 1
    const int p = ReadIntegerNumber(position, line);
    if (p < 0 || p >= WORK_OFFSET_COUNT - 6) {
        RaiseWordRangeAlarm(column);
        return;  // the word is refused: the selection stays
    }
    RedrawCoordinatePanels();
    SelectWorkOffsetEntry(p + 6);
}

// MAZAK P of G43, G44 or a T word: P1 is the head offset mode.
void ReadHeadOffsetMode(int* position, const char* line)
{
    if (ReadIntegerNumber(position, line) != 1) return;
    g_MazakHeadOffsetMode = 1;
    if (g_AutomaticToolOffset && g_Rotary1Letter == 'B') {
        ComputeHeadTipOffset(g_ActiveWorkOffset.axis[AXIS_ROTARY1] + g_NcTargetPosition.axis[AXIS_ROTARY1]);
    }
}

// HEIDENHAIN Q parameter line "Qn=value" (position behind the Q): parameter n takes the value; with
// datum 1, a line of cycle 247 whose Q339 selects the datum table's row.
void ReadQParameterLine(int* position, const char* line, int datum)
{
    const int column = *position;  // the Q letter's column (1-based)
    const int n = ReadIntegerNumber(position, line);
    const char* equals = std::strchr(line + column, '=');
    if (equals == nullptr) return;
    *position = (int)(equals - line) + 1;
    // "Q206 = 300": the value begins behind the blanks after the "=".
    while (IsBlank(line[*position])) ++*position;
    if ((line[*position] >= 'A' && line[*position] <= 'Z') || (line[*position] >= 'a' && line[*position] <= 'z')) {
        // Another parameter or a formula as the value ("Q206=Q2"): not read.
        const int start = column - 1;
        int stop = *position;
        while (!IsLineEnd(line[stop]) && line[stop] != ';' && !IsBlank(line[stop])) ++stop;
        NoteUnreadText(UNREAD_VALUE, nullptr, line + start, stop - start);
        *position = stop;
        return;
    }
    double value = 0.0;
    ReadDelimitedValue(position, line, &value);
    if (datum) {
        g_DatumCycleLines = 0;
        if (n == 339) {
            SelectDatumPreset((int)value, column);
        } else {
            const char key[2] = {'Q', '\0'};
            NoteUnreadText(UNREAD_UNUSED_WORD, key, line + column - 1, *position - column + 1);
        }
        return;
    }
    if (n < 0 || n >= Q_PARAMETER_COUNT) {
        RaiseWordRangeAlarm(column);
        return;
    }
    g_QParameters[n] = value;
    SetHeidenhainCycleQ(n, value);
}

// Q in the vector mode: R, L, B (or F) before the angle choose the in-plane rotation mode.
void ReadPlaneRotation(int* position, const char* line)
{
    const char c = line[*position];
    g_PlaneRotationMode = c == 'R' ? 1 : c == 'L' ? -1 : c == 'B' ? 2 : 0;
    if (c == 'R' || c == 'L' || c == 'B' || c == 'F') ++*position;
    g_PlaneRotationAngle = DegreesToRadians(ReadPlainNumber(position, line));
}

// The repeat count of a canned cycle (K or L): 0 means positioning only, unless "CYCLE(K0)" or
// "CYCLE(L0)" IGNORE makes it 1; HEIDENHAIN always 1.
void ReadCycleRepeatCount(char letter, int* position, const char* line)
{
    int count = ReadIntegerNumber(position, line);
    if (count == 0 && g_CannedCycleCode != GCODE_CYCLE_CANCEL) {
        if ((letter == 'K' && g_CycleK0Ignore) || (letter == 'L' && g_CycleL0Ignore)) count = 1;
    }
    if (g_DialectHeidenhain) count = 1;
    g_CannedCycle.repeatCount = count;
}

// P of a FANUC-family call: with more than four digits the last four are the program number and the
// ones before them the repeat count ("P00021101": O1101 twice; all zeros there: once).
void ReadProgramAndCount(int* position, const char* line)
{
    const int start = *position;
    const int value = ReadIntegerNumber(position, line);
    int digits = 0;
    for (int k = start; k < *position; ++k) digits += line[k] >= '0' && line[k] <= '9';
    if (digits <= 4 || value < 0) {
        g_BlockCall.program = value;
        return;
    }
    // At most four digits of repeat count before the program's four: a longer P is out of range, never
    // a count of tens of thousands of runs.
    if (digits > 8) {
        RaiseWordRangeAlarm(start);
        return;
    }
    g_BlockCall.program = value % 10000;
    g_BlockCall.programCount = value / 10000 > 0 ? value / 10000 : 1;
}

// The OSP rotation axis of a G69 angle word: P about Z, Q about Y, R about X.
int OspRotationAxisCode(char letter) { return letter == 'P' ? 3 : letter == 'Q' ? 2 : letter == 'R' ? 1 : 0; }

// A meaning the simulation does not carry out, read and named with its block: a jump (M99 P).
void NameJump(const CodeGrammar* by, const char* line)
{
    char key[8];
    std::snprintf(key, sizeof key, "M%d", by != nullptr ? by->code : 0);
    int start = 0;
    while (IsBlank(line[start])) ++start;
    int end = g_BlockGrammar.scanEnd;
    while (end > start && (IsBlank(line[end - 1]) || line[end - 1] == '\r')) --end;
    NoteUnreadText(UNREAD_JUMP, key, line + start, end - start);
}

}  // namespace

double ReadValueByUnit(int unit, int* position, const char* line)
{
    double value = 0.0;
    switch (unit) {
    case UNIT_LENGTH: ReadWordValue(position, line, &value); break;
    case UNIT_WHOLE: {
        int n = 0;
        ReadIntegerWord(position, line, &n);
        value = n;
        break;
    }
    case UNIT_DWELL: ReadDwellValue(position, line, &value); break;
    case UNIT_ANGLE: ReadValueWithDivisor(position, line, &value, g_AngleInputUnit); break;
    case UNIT_SCALE: ReadValueWithDivisor(position, line, &value, g_ScaleInputUnit); break;
    case UNIT_THOUSANDTHS: ReadThousandthsValue(position, line, &value); break;
    default: ReadPlainValue(position, line, &value); break;
    }
    return value;
}

int ReadClaimedWord(const CodeWord* claim, const CodeGrammar* by, char letter, int* position, const char* line)
{
    const int unit = claim->unit;
    switch (claim->meaning) {
    case MEANS_ARC_CENTRE:
    case MEANS_ROTATION_AXIS:
    case MEANS_TILTED_PLANE_ANGLE:
    case MEANS_TOOL_AXIS:
    case MEANS_OSP_CYCLE_DEPTHS: ReadArcLetterMeaning(claim, letter, position, line); break;
    case MEANS_SCALE_FACTOR:
        if (letter == 'P') {
            g_Transforms.scaleFactorP = ReadValueByUnit(unit, position, line);
            g_Transforms.scalingUniform = 1;
        } else {
            ReadArcLetterMeaning(claim, letter, position, line);
        }
        break;
    case MEANS_ARC_RADIUS:
        if (letter == 'R') g_RadiusWordColumn = *position - 1;  // a straight block makes it a corner rounding
        ReadArcRadiusWord(position, line);
        break;
    case MEANS_CORNER_ROUNDING:
        g_RadiusWordColumn = *position - 1;  // named as a corner rounding when the block ends
        ReadArcRadiusWord(position, line);
        break;
    case MEANS_CYCLE_R_LEVEL: g_CannedCycle.rPoint = ReadWordNumber(position, line); break;
    case MEANS_CYCLE_PECK:
    case MEANS_CYCLE_SHIFT:
        g_CannedCycle.peck = ReadWordNumber(position, line);
        if (g_DialectHeidenhain) g_CannedCycle.peck = std::fabs(g_CannedCycle.peck);
        if (g_DialectOsp && g_CannedCycleCode == GCODE_DEEP_HOLE_PECK) g_CannedCycle.osp.peck = 1;
        break;
    case MEANS_CYCLE_DWELL:
    case MEANS_DWELL: g_CannedCycle.dwell = ReadValueByUnit(unit, position, line); break;
    case MEANS_CYCLE_PARAMETER:
        if (letter == 'P') {
            ReadCycleParameterWord(position, line);
        } else {
            ReadQParameterLine(position, line, 0);
        }
        break;
    case MEANS_DATUM_NUMBER: ReadQParameterLine(position, line, 1); break;
    case MEANS_REPEAT_COUNT:
        if (by != nullptr && by->kind == CODE_M) {
            g_BlockCall.repeat = ReadIntegerNumber(position, line);
            g_BlockCall.repeatGiven = 1;
        } else {
            ReadCycleRepeatCount(letter, position, line);
        }
        break;
    case MEANS_PECK_RETURN: {
        const double value = ReadWordNumber(position, line);
        if (g_CannedCycleCode == GCODE_DEEP_HOLE_PECK) g_CannedCycle.peckReturnG83 = value;
        if (g_CannedCycleCode == GCODE_HIGH_SPEED_PECK) g_CannedCycle.peckReturnG73 = value;
        break;
    }
    case MEANS_ROTATION_ANGLE:
        ReadRotationAngle(unit, position, line,
                          by != nullptr && by->dialects == IN_OSP ? OspRotationAxisCode(letter) : 0);
        break;
    case MEANS_LOCAL_ROTATION_ANGLE:
        g_Transforms.ospRotationAngle = ReadValueByUnit(unit, position, line);
        ExactCosSin(g_Transforms.ospRotationAngle, &g_Transforms.ospRotationCos, &g_Transforms.ospRotationSin);
        break;
    case MEANS_TILTED_PLANE_ROW:
        if (g_DialectOsp && g_OspPlaneOrderCode != 0)
            g_OspPlaneOrderCode = ReadIntegerNumber(position, line);
        else
            g_TiltedPlaneQWord = ReadIntegerNumber(position, line);
        break;
    case MEANS_PLANE_ROTATION: ReadPlaneRotation(position, line); break;
    case MEANS_OFFSET_ENTRY: ReadOffsetSettingP(position, line); break;
    case MEANS_OFFSET_KIND: g_OffsetSettingL = ReadIntegerNumber(position, line); break;
    case MEANS_OFFSET_VALUE: SetToolOffsetByG10(position, line); break;
    case MEANS_WORK_OFFSET_ENTRY: SelectAdditionalWorkOffset(position, line); break;
    case MEANS_REFERENCE_POINT: {
        const int column = *position;
        const int n = ReadIntegerNumber(position, line);
        if (n < 1 || n > REFERENCE_POINT_COUNT) {
            RaiseWordRangeAlarm(column);
        } else {
            g_ReferenceReturn.pointIndex = n - 1;
        }
        break;
    }
    case MEANS_PROGRAM_NUMBER: g_BlockCall.program = ReadIntegerNumber(position, line); break;
    case MEANS_PROGRAM_AND_COUNT: ReadProgramAndCount(position, line); break;
    case MEANS_SEQUENCE_NUMBER: g_BlockCall.sequence = ReadIntegerNumber(position, line); break;
    case MEANS_HEAD_OFFSET_MODE: ReadHeadOffsetMode(position, line); break;
    case MEANS_OSP_PLANE_CODE:
        if (ReadIntegerNumber(position, line) == 1) {
            g_OspPlaneOrderCode = 313;
            g_LastGCode = GCODE_TILTED_PLANE;
            g_RotaryFollowKind = 0;
        }
        break;
    case MEANS_OSP_HEAD_ANGLE:
        return ReadOspHeadAngleWord(position, line) == DIALECT_WORD_ENDS_SCAN ? WORD_SCAN_ENDS : WORD_SCAN_GOES_ON;
    case MEANS_OSP_ROTATION_B: {
        const int k = g_Transforms.rotationCount;
        const double value = ReadPlainNumber(position, line);
        if (k >= 0 && k < 2) g_Transforms.rotationAngles[k] = value;
        break;
    }
    case MEANS_TABLE_OFFSET_ROW: g_WWordNumber = ReadIntegerNumber(position, line); break;
    case MEANS_LATHE_MODE: g_LatheModeOn = ReadIntegerNumber(position, line); break;
    case MEANS_POLAR_ANGLE: g_PolarEndAngle = ReadPlainNumber(position, line); break;
    case MEANS_POLAR_RADIUS:
        g_PolarRadius = ReadPlainNumber(position, line);
        g_ArcEndRadius = g_PolarRadius;
        break;
    case MEANS_JUMP:
        ReadValueByUnit(unit, position, line);
        NameJump(by, line);
        break;
    default: ReadValueByUnit(unit, position, line); break;  // a setting: taken, nothing cut changes
    }
    return WORD_SCAN_GOES_ON;
}

void ReadDeferredWord(const CodeWord* claim, const CodeGrammar* by, int* position, const char* line)
{
    const int length = (int)std::strlen(claim->address);
    const char letter = *position >= length ? line[*position - length] : claim->address[0];
    ReadClaimedWord(claim, by, letter, position, line);
}

void BeginBlockCall(int kind, int code)
{
    g_BlockCall.kind = kind;
    g_BlockCall.code = code;
    g_BlockCall.program = -1;
    g_BlockCall.sequence = -1;
    g_BlockCall.repeat = 1;
    g_BlockCall.repeatGiven = 0;
    g_BlockCall.programCount = 0;
    g_BlockCall.name[0] = '\0';
    g_BlockCall.nameTooLong = 0;
}

void MakeBlockCall(const char* line, int scanEnd)
{
    BlockCall call = g_BlockCall;
    g_BlockCall.kind = BLOCK_CALL_NONE;
    if (call.kind == BLOCK_CALL_NONE) return;
    if (call.kind == BLOCK_RETURN) {
        if (g_SubprogramDepth > 0) ReturnFromSubprogram();
        return;
    }
    const int given = call.kind == BLOCK_CALL_LOCAL ? call.sequence >= 0
                                                    : call.program >= 0 || call.name[0] != '\0' || call.nameTooLong;
    if (!given) {
        // A call that names no sub-program ("M98 O2201": O is no program to call) calls nothing.
        char key[8];
        std::snprintf(key, sizeof key, "M%d", call.code);
        int start = 0;
        while (start < scanEnd && IsBlank(line[start])) ++start;
        int end = scanEnd;
        while (end > start && (IsBlank(line[end - 1]) || line[end - 1] == '\r')) --end;
        NoteUnreadText(UNREAD_CODE_WITHOUT_WORD, key, line + start, end - start);
        return;
    }
    // The count written in P, unless an L gives one.
    if (call.programCount > 0 && !call.repeatGiven) call.repeat = call.programCount;
    if (call.repeat <= 0) return;  // L0: the sub-program runs no time
    const int depth = g_SubprogramDepth;
    if (call.nameTooLong) {
        RefuseSubprogramCall(SUBPROGRAM_SEARCH_NAME_TOO_LONG, "");
    } else if (call.name[0] != '\0') {
        CallSubprogramFile(call.name, -1);
    } else if (call.kind == BLOCK_CALL_LOCAL) {
        CallLocalSubprogram(call.sequence);
    } else if (call.kind == BLOCK_CALL_MEMORY) {
        // M98 P calls a sub-program that stands in the program itself, which exists only when the
        // program runs from memory: otherwise the call cannot be carried out and the run stops there
        // rather than go on without the sub-program's moves.
        if (g_RunFromMemory) {
            CallMemorySubprogram(call.program, nullptr);
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "O%d", call.program);
            RefuseSubprogramCall(SUBPROGRAM_SEARCH_NEEDS_MEMORY, name);
        }
    } else {
        char name[32];
        std::snprintf(name, sizeof name, "O%d", call.program);
        CallSubprogramFile(name, call.program);
    }
    if (g_SubprogramDepth > depth) SetLevelRepeats(g_SubprogramDepth - 1, call.repeat);
}

// The plain address words of a block that are not coordinates or G/M codes: tool (T), D and H offsets,
// feed (F), O and N numbers, spindle speed (S), comments and the wire taper angle; and the letters whose
// meaning the codes of the block give (K, R, P, Q, L, W, the OSP B), read by the code that claims them
// (nc/claimed_words.cpp) or kept for the block's end. Table indices taken from a word are range-checked.
#include "nc/block_words.h"
#include "nc/interpreter_block_state.h"
#include "platform/os/angles.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/mcode_names.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/block_completion.h"
#include "nc/claimed_words.h"
#include "nc/block_interpreter.h"
#include "nc/block_state.h"
#include "nc/coordinate_words.h"
#include "nc/dialect_keywords.h"
#include "nc/gm_codes.h"
#include "nc/interpreter_state.h"
#include "nc/nc_words.h"
#include "nc/pass_memories.h"
#include "nc/reader_plugin.h"
#include "nc/stop_blocks.h"
#include "nc/subprogram_calls.h"
#include "nc/subprograms.h"
#include "nc/tool_change_route.h"
#include "nc/unread_text.h"
#include "nc/word_grammar.h"
#include "nc/compensation_state.h"
#include "machine_setup/tools/tool_length_reference.h"

namespace {

void StepOver(int* position, const char* line)
{
    if (line[*position] != '\0') ++*position;
}

// D and H numbers: 0..999; a larger (or negative) number becomes 0.
int ClampOffsetNumber(int n) { return n < 0 || n >= TOOL_OFFSET_COUNT ? 0 : n; }

// D number n of the tool in the spindle with "D-CODE VALUE" AUTO: half the tool diameter.
void SetCompensationFromD(int n)
{
    if (n > 0 && g_DCodeValueAuto) {
        NoteToolOffsetWrite();
        SetRadiusOffsetFromDiameter(n, g_CurrentTool.diameter);
    }
    if (n < 0 || n >= TOOL_OFFSET_COUNT) return;
    g_Compensation.value = g_Compensation.side * ((double)g_ToolOffsetD[n] + (double)g_ToolOffsetD2[n]);
}

// OSP G353 with an H number: head mode on, the tip offset of the head angle.
void ApplyOspHeadOffset(int n)
{
    g_OffsetApplyMode = 1;
    RedrawAxisLabels();
    g_ToolLengthOffset = 0.0;
    ComputeHeadTipOffset(g_NcTargetPosition.axis[AXIS_ROTARY2]);
    if (g_ToolBasePoint == TOOL_BASE_ARBOR_TOP) {
        g_ToolLengthOffset = ToolLengthOffsetOf(n) + g_ToolHolderOffset;
        g_PendingToolLengthShift = g_ToolLengthOffset;
    }
}

// OSP H word in a G15 / G16 block: selects the work offset row (G15 applies it at once).
int ReadOspWorkOffsetH(int* position, const char* line)
{
    const int column = *position;
    const int n = ReadIntegerNumber(position, line);
    if (n < 0 || n >= WORK_OFFSET_COUNT) {
        RaiseWordRangeAlarm(column);
        return WORD_SCAN_GOES_ON;
    }
    g_WorkOffsetIndex = n;
    if (g_LastGCode != GCODE_OSP_WORK_OFFSET_APPLY) return WORD_SCAN_GOES_ON;
    RedrawCoordinatePanels();
    ChangeActiveWorkOffset(g_WorkOffsets[n]);
    g_ControlPoint = g_NcTargetPosition;
    UpdateActiveWorkCoordinate();
    return WORD_SCAN_GOES_ON;
}

// OSP HA in a G353 or G56 block: the H number of the spindle tool.
void ReadOspSpindleToolH(int* position)
{
    ++*position;  // the A
    const int n = g_SpindleToolNumber;
    if (n < 0 || n >= TOOL_OFFSET_COUNT) return;
    g_HWordNumber = n;
    if (g_HCodeValueAuto) {
        NoteToolOffsetWrite();
        g_ToolOffsetH[n] = (float)g_ToolProfileTop;
    }
    if (g_LastGCode == GCODE_OSP_HEAD_MODE) {
        ApplyOspHeadOffset(n);
        return;
    }
    g_ToolLengthOffset = WithHolderOffset(ToolLengthOffsetOf(n));
    g_PendingToolLengthShift = g_ToolLengthOffset;
}

// Length of the F word's number text (up to the next letter, "(" or line feed; blanks count).
int NumberTextLength(const char* line, int position)
{
    int end = position;
    while (!IsValueTextEnd(line[end])) ++end;
    return end - position;
}

}  // namespace

double ToolLengthOffsetOf(int n)
{
    if (n < 0 || n >= TOOL_OFFSET_COUNT) return 0.0;
    return (double)g_ToolOffsetH[n] + (double)g_ToolOffsetH2[n];
}

double WithHolderOffset(double offset)
{
    return g_ToolBasePoint == TOOL_BASE_ARBOR_TOP ? offset + g_ToolHolderOffset : offset;
}

void SetToolAxisByLengthOffsetType(int fanucCAxis)
{
    if (g_LengthOffsetType == 0) {
        g_ToolAxisIndex = g_AxisOrderNormal;  // the controller's length (tool) axis
    } else if (g_LengthOffsetType == 1) {
        g_ToolAxisIndex = g_PlaneNormalAxis;
    } else if (fanucCAxis >= 0) {
        g_ToolAxisIndex = fanucCAxis;
    }
}

void ActivateToolEdge(int n)
{
    n = ClampOffsetNumber(n);
    g_DWordNumber = n;
    SetCompensationFromD(n);
    g_HWordNumber = n;
    g_ToolLengthCompOn = n > 0 ? 1 : 0;
    g_ToolLengthOffset = n > 0 ? WithHolderOffset(ToolLengthOffsetOf(n)) : 0.0;
    g_PendingToolLengthShift = g_ToolLengthOffset;
    SetToolAxisByLengthOffsetType(-1);
}

int ReadToolWord(int* position, const char* line)
{
    StepOver(position, line);
    const int n = ReadIntegerNumber(position, line);
    if (g_DialectMazak) {
        static const CodeGrammar* const mazakTool = FindAddressGrammarOf(GRAMMAR_MAZAK, 'T');
        NoteBlockCode(mazakTool);  // its P word
    }
    if (g_ToolWordBlock && g_DialectMazak && n == 0) return WORD_SCAN_GOES_ON;
    g_ToolCallNumber = n;
    g_UnknownToolName[0] = '\0';
    if (g_ToolWordSplit == 4) {
        int divisor = 1;
        for (int k = 0; k < g_ToolWordSplitDigits && k < 9; ++k) divisor *= 10;
        const int tool = n / divisor;
        const int h = ClampOffsetNumber(n % divisor);
        g_HWordNumber = h;
        g_CommandedToolNumber = tool;
        if (h == 0) {
            if (g_ToolLengthCompOn && g_G49Mode == 1) g_CoordinateShiftState = 1;
            if (!g_AutoLengthOffset) {
                g_ToolLengthOffset = 0.0;
                g_ToolLengthCompOn = 0;
            }
        } else {
            g_ToolCallNumber = tool;
            g_ToolLengthCompOn = 1;
            g_ToolLengthOffset = WithHolderOffset(ToolLengthOffsetOf(h));
            g_PendingToolLengthShift = g_ToolLengthOffset;
            SetToolAxisByLengthOffsetType(-1);
        }
    } else {
        if (n >= 0) g_CommandedToolNumber = n;
        if (g_ToolChangePositionGiven) {
            PrepareToolChangeRoute();
            if (g_ToolChangeRouteSteps > 0) NextToolChangeRouteStep();
        }
    }
    g_ToolWordBlock = 1;
    return WORD_SCAN_GOES_ON;
}

namespace {

// The reading of a claimed word whose letter stood at column: noted as the block's, then carried out.
int ReadClaimed(const CodeWord* claim, const CodeGrammar* by, int column, int* position, const char* line)
{
    const int result = ReadClaimedWord(claim, by, line[column], position, line);
    const int length = claim->address[1] == '\0' ? 1 : (int)std::strlen(claim->address);
    NoteBlockWord(column, line + column, length, VERDICT_CLAIMED, claim->meaning, by);
    return result;
}

// The letter at column (*position): read with the meaning claim gives it, or kept for the block's end
// when no code of the block claims it yet (claim null) or a code later in the block may claim it
// (unless mayWait is 0).
int ReadClaimedOrKeep(const CodeWord* claim, const CodeGrammar* by, int column, int* position, const char* line,
                      int mayWait = 1)
{
    if (claim == nullptr || (mayWait && WaitsForLaterCode(line[column], column, line))) {
        return KeepWordForBlockEnd(position, line);
    }
    StepOver(position, line);
    return ReadClaimed(claim, by, column, position, line);
}

// The letter at *position (a plain number after it, or the reader's own forms, checked by the caller):
// read with the meaning the code that claims it gives it, or kept for the block's end when no code of
// the block claims it yet.
int ReadLetterByClaim(int* position, const char* line)
{
    const int column = *position;
    const CodeGrammar* by = nullptr;
    const CodeWord* claim = ClaimLetter(line[column], &by);
    return ReadClaimedOrKeep(claim, by, column, position, line);
}

// The value after the letter at column must be a plain number (followers: the characters that may
// end it, besides the usual): -1 when it is, else the scan's result after the text was named.
int UncheckedValue(int column, int* position, const char* line, const char* followers)
{
    const int step = CheckWordValue(column, position, line, followers);
    if (step == UNREAD_TEXT_NONE) return -1;
    return step == UNREAD_TEXT_BLOCK ? WORD_SCAN_ENDS : WORD_SCAN_GOES_ON;
}

}  // namespace

int ReadCycleRepeatWord(int* position, const char* line) { return ReadLetterByClaim(position, line); }

int ReadRWord(int* position, const char* line)
{
    if (g_DialectOsp && std::strncmp(line + *position + 1, "TS", 2) == 0) {
        // RTS: the return of an OSP sub-program (at depth 0 it does nothing); the rest of the block is
        // the return's.
        *position += 3;
        if (g_SubprogramDepth > 0) ReturnFromSubprogram();
        static const CodeGrammar* const rts = FindKeywordGrammarOf(GRAMMAR_OSP, "RTS");
        JudgeRestOfBlock(rts, *position, line);
        return WORD_SCAN_ENDS;
    }
    return ReadLetterByClaim(position, line);
}

int ReadPWord(int* position, const char* line)
{
    const int column = *position;
    // PA and PR of a HEIDENHAIN polar block are words of their own.
    const char next = line[column + 1];
    if (g_DialectHeidenhain && (next == 'A' || next == 'R')) {
        const CodeGrammar* by = nullptr;
        const CodeWord* claim = ClaimWord(line + column, 2, &by);
        if (claim != nullptr) {
            *position = column + 2;
            return ReadClaimed(claim, by, column, position, line);
        }
    }
    // A word of its code's own form (a HEIDENHAIN cycle's "P01 2", OSP's "PAB=30") is read by its
    // meaning; any other value must be a number.
    const CodeGrammar* by = nullptr;
    const CodeWord* claim = ClaimLetter('P', &by);
    if (claim == nullptr || claim->unit != UNIT_OWN_FORM) {
        const int unread = UncheckedValue(column, position, line, "");
        if (unread >= 0) return unread;
    }
    return ReadClaimedOrKeep(claim, by, column, position, line);
}

int ReadQWord(int* position, const char* line)
{
    const int column = *position;
    const CodeGrammar* by = nullptr;
    const CodeWord* claim = ClaimLetter('Q', &by);
    // In the vector mode R, L, B or F may stand before the angle; a HEIDENHAIN Q parameter line writes
    // "=" and the value behind the number. Any other value must be a number.
    const char next = line[column + 1];
    const int meaning = claim != nullptr ? (int)claim->meaning : (int)MEANS_NONE;
    const int rotationLetter = meaning == MEANS_PLANE_ROTATION && next != '\0' && std::strchr("RLBF", next) != nullptr;
    const int parameterLine = meaning == MEANS_CYCLE_PARAMETER || meaning == MEANS_DATUM_NUMBER;
    if (!rotationLetter) {
        const int unread = UncheckedValue(column, position, line, parameterLine ? "=" : "");
        if (unread >= 0) return unread;
    }
    // (A vector-mode angle with its letter is read where it stands: the letter would end its value.)
    return ReadClaimedOrKeep(claim, by, column, position, line, !rotationLetter);
}

int ReadLWord(int* position, const char* line)
{
    const int column = *position;
    const CodeGrammar* by = nullptr;
    const CodeWord* claim = ClaimLetter('L', &by);
    if (claim == nullptr && g_DialectSiemens) {
        // A SIEMENS L word calls a sub-program ("L100 P2"), which this reader does not run.
        NoteSubprogramCall(line, column);
        return WORD_SCAN_ENDS;
    }
    return ReadClaimedOrKeep(claim, by, column, position, line);
}

int ReadWWord(int* position, const char* line) { return ReadLetterByClaim(position, line); }

int ReadOspBWord(int* position, const char* line)
{
    const int column = *position;
    const CodeGrammar* by = nullptr;
    const CodeWord* claim = ClaimLetter('B', &by);
    if (claim == nullptr) return -1;
    StepOver(position, line);
    return ReadClaimed(claim, by, column, position, line);
}

int ReadDWord(int* position, const char* line)
{
    StepOver(position, line);
    if (g_DialectOsp && line[*position] == 'A') {
        ++*position;
        g_DWordNumber = ClampOffsetNumber(g_SpindleToolNumber);
        SetCompensationFromD(g_DWordNumber);
        RedrawAxisLabels();
        return WORD_SCAN_GOES_ON;
    }
    g_DWordNumber = ClampOffsetNumber(ReadIntegerNumber(position, line));
    g_EdgeWordBlock = 1;
    // A SIEMENS D is the tool's edge, its length with its radius.
    if (g_DialectSiemens) {
        ActivateToolEdge(g_DWordNumber);
    } else {
        SetCompensationFromD(g_DWordNumber);
    }
    return WORD_SCAN_GOES_ON;
}

int ReadHWord(int* position, const char* line)
{
    StepOver(position, line);
    const int g = g_LastGCode;
    const int offsetSelect = g == GCODE_OSP_WORK_OFFSET_APPLY || g == GCODE_OSP_WORK_OFFSET_SELECT;
    if (g_DialectOsp && g_OspCoordinateSelectMode && offsetSelect) {
        return ReadOspWorkOffsetH(position, line);
    }
    if (g_DialectOsp && (g == GCODE_OSP_HEAD_MODE || g == GCODE_LENGTH_OFFSET_ON) && line[*position] == 'A') {
        ReadOspSpindleToolH(position);
        return WORD_SCAN_GOES_ON;
    }
    const int n = ClampOffsetNumber(ReadIntegerNumber(position, line));
    g_HWordNumber = n;
    if (n == 0) {
        if (!g_AutoLengthOffset) {
            g_ToolLengthOffset = 0.0;
            g_ToolLengthCompOn = 0;
        }
        return WORD_SCAN_GOES_ON;
    }
    if (g_HCodeValueAuto) {
        NoteToolOffsetWrite();
        g_ToolOffsetH[n] = (float)g_ToolProfileTop;
    }
    if (g_DialectOsp && g == GCODE_OSP_HEAD_MODE) {
        ApplyOspHeadOffset(n);
        return WORD_SCAN_GOES_ON;
    }
    g_ToolLengthOffset = WithHolderOffset(ToolLengthOffsetOf(n) * g_ToolLengthCompOn);
    g_PendingToolLengthShift = g_ToolLengthOffset;
    return WORD_SCAN_GOES_ON;
}

int ReadFWord(int* position, const char* line)
{
    StepOver(position, line);
    if (g_RigidTapBlock && (g_CannedCycleCode == GCODE_LEFT_TAPPING || g_CannedCycleCode == GCODE_TAPPING)) {
        g_RigidTapFeed = ReadPlainNumber(position, line);
        return WORD_SCAN_GOES_ON;
    }
    const int column = *position;
    const int textLength = NumberTextLength(line, *position);
    double feed = ReadPlainNumber(position, line);
    if (g_DialectHeidenhain && g_MotionKind == MOTION_RAPID) g_MotionKind = MOTION_LINEAR;
    const int mode = g_FeedrateMode;
    if (mode == FEEDRATE_INDIRECT || (mode == FEEDRATE_AUTO1 && textLength <= 1) ||
        (mode == FEEDRATE_AUTO2 && textLength <= 2)) {
        if (!(feed >= 0.0 && feed < (double)TOOL_OFFSET_COUNT)) {
            RaiseWordRangeAlarm(column);
            return WORD_SCAN_GOES_ON;
        }
        g_FWordNumber = (int)feed;
        feed = g_FeedTable[g_FWordNumber];
    }
    g_FeedValues[0] = feed;
    g_ModalFeed = feed;
    return WORD_SCAN_GOES_ON;
}

int ReadNumberWord(int* position, const char* line)
{
    const char letter = line[*position];
    StepOver(position, line);
    if (letter == 'N' && g_DialectOsp && std::strncmp(line + *position, "CYL", 3) == 0) {
        g_NoCycleBlock = 1;
        *position += 3;
        return WORD_SCAN_GOES_ON;
    }
    const int n = ReadIntegerNumber(position, line);
    if (letter == 'O')
        g_ProgramNumber = n;
    else
        g_SequenceNumber = n;
    return WORD_SCAN_GOES_ON;
}

int ReadSWord(int* position, const char* line)
{
    StepOver(position, line);
    if (g_LastMCode == MCODE_RIGID_TAPPING) {
        g_RigidTapBlock = 1;
        g_RigidTapSpeed = ReadPlainNumber(position, line);
        return WORD_SCAN_GOES_ON;
    }
    g_SpindleSpeedWord = ReadIntegerNumber(position, line);
    g_SpindleSpeed = g_SpindleSpeedWord;
    return WORD_SCAN_GOES_ON;
}

int ReadCommentWord(int* position, const char* line)
{
    if (g_ActiveReaderPlugin < 0) CallNcToolPlugin(line);
    CheckNcDirectiveComment(line + *position + 1);
    const char* close = std::strchr(line + *position, ')');
    if (close == nullptr) return WORD_SCAN_ENDS;  // the rest of the line is comment
    *position = (int)(close - line) + 1;
    return WORD_SCAN_GOES_ON;
}

int ReadWireTaperWord(int* position, const char* line)
{
    StepOver(position, line);
    g_WireTaperMode = 2;
    g_PlaneRotationAngle = DegreesToRadians(ReadPlainNumber(position, line));
    g_PlaneRotationMode = 1;
    return WORD_SCAN_GOES_ON;
}

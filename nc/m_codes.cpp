// M words (spindle, tool change, program end, sub-program calls and returns, the OSP and
// HEIDENHAIN M codes) and the GOTO jump of a program run from memory.
#include <cstdio>
#include <cstring>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/mcode_names.h"
#include "nc/cycle_state.h"
#include "nc/block_interpreter.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/block_state.h"
#include "nc/claimed_words.h"
#include "nc/gm_codes.h"
#include "nc/gm_codes_internal.h"
#include "nc/heidenhain_cycle.h"
#include "nc/nc_line_reader.h"
#include "nc/nc_words.h"
#include "nc/subprogram_calls.h"
#include "nc/subprograms.h"
#include "nc/tool_change_route.h"
#include "nc/unread_text.h"
#include "nc/word_grammar.h"
#include "machine_setup/tools/tool_length_reference.h"

namespace {

// A jump searches its label from the line after it; the search ends at the label, or at the end of the
// jump's level with the alarm that names the label and the jump's line.
void BeginJumpSearch(const char* label)
{
    g_JumpSearchPending = 1;
    g_JumpLine = CurrentLineCounter();
    std::snprintf(g_JumpLabel, sizeof g_JumpLabel, "%s", label);
}

// M98 / M198 with "<" after the digits (blanks between allowed, at open): the file call with the name
// between "<" and ">", made when the block's words are read. 0 when the word has no complete "<name>".
int ReadFileCallName(int open, const char* line)
{
    while (line[open] == ' ' || line[open] == '\t') ++open;
    if (open < 0 || line[open] != '<') return 0;
    const char* close = std::strchr(line + open + 1, '>');
    if (close == nullptr) return 0;
    const int length = (int)(close - (line + open + 1));
    if (length >= (int)sizeof g_BlockCall.name) {
        g_BlockCall.nameTooLong = 1;  // no file can have this name
    } else if (length > 0) {
        std::memcpy(g_BlockCall.name, line + open + 1, (size_t)length);
        g_BlockCall.name[length] = '\0';
    }
    return 1;
}

// M02 / M30: the end of the program, whether it runs from memory or is read from its file. What
// follows it (the bodies of sub-programs and labels the program calls) runs only when called.
void EndProgram()
{
    g_NcRunState = NC_RUN_INPUT_ENDED;
    if (g_LookaheadCount == 0) {
        g_NcRunState = NC_RUN_FINISHED;
        if (g_DialectHeidenhain) CheckRotaryTurnOver360(0);
    }
}

int ApplyHeidenhainMCode(int code)
{
    switch (code) {
    case MCODE_SUBPROGRAM_RETURN: CallDefinedCycle(); return WORD_SCAN_GOES_ON;
    case MCODE_HEIDENHAIN_SHORTEST_ROUTE: CheckRotaryTurnOver360(1); return WORD_SCAN_GOES_ON;
    case MCODE_HEIDENHAIN_SHORTEST_ROUTE_OFF: CheckRotaryTurnOver360(0); return WORD_SCAN_GOES_ON;
    case MCODE_HEIDENHAIN_TCPM:
        g_LastGCode = GCODE_LENGTH_OFFSET_PLUS;
        if (g_ToolCentreModeAtStart == 0) g_ToolCentreMode = 1;
        g_ToolLengthCompOn = 1;
        g_ToolCentreOn = 1;
        ComputeToolLengthReference();
        for (int a = AXIS_ROTARY1; a <= AXIS_ROTARY2; ++a) {
            g_NcMoveEnd.axis[a] = g_ControlPoint.axis[a];
            g_NcTargetPosition.axis[a] = g_ControlPoint.axis[a];
        }
        UpdateStatusWhileRunning();
        return WORD_SCAN_ENDS;
    case MCODE_HEIDENHAIN_TCPM_OFF:
        g_LastGCode = GCODE_LENGTH_OFFSET_CANCEL;
        if (g_ToolLengthCompOn && g_G49Mode == 1) g_CoordinateShiftState = 1;
        g_ToolCentreMode = g_ToolCentreModeAtStart;
        UpdateStatusWhileRunning();
        UpdateMenuChecks();
        g_ToolLengthOffset = 0.0;
        return WORD_SCAN_ENDS;
    default: return WORD_SCAN_GOES_ON;
    }
}

int ApplyOspMCode(int code)
{
    if (code >= MCODE_OSP_CYCLE_RETURN_FIRST && code <= MCODE_OSP_CYCLE_RETURN_LAST) {
        static const int levels[3] = {1, 2, 0};
        g_CycleReturnToInitial = levels[code - MCODE_OSP_CYCLE_RETURN_FIRST];
    } else if (code == MCODE_OSP_CYLINDRICAL_END && g_CylindricalInterpolationOn) {
        g_CylindricalInterpolationState = 2;
        g_PlaneCode = PLANE_ZX;
        SelectPlane();
        UpdateStatusWhileRunning();
    }
    return WORD_SCAN_GOES_ON;
}

// The M code's effect; the calls and the return are made when the block's words are read (their P and
// L words may follow). Returns a WordScanResult.
int ApplyMCode(int code, int open, int* position, const char* line)
{
    if (code >= MCODE_SPINDLE_CW && code <= MCODE_SPINDLE_STOP) {
        static const int states[3] = {1, -1, 0};
        g_SpindleState = states[code - MCODE_SPINDLE_CW];
        return WORD_SCAN_GOES_ON;
    }
    if (code == MCODE_TOOL_CHANGE) {
        if (g_ToolChangePositionGiven) {
            PrepareToolChangeRoute();
            if (g_ToolChangeRouteSteps > 0) NextToolChangeRouteStep();
        }
        return WORD_SCAN_GOES_ON;
    }
    if (code == MCODE_PROGRAM_END || code == MCODE_PROGRAM_END_REWIND) {
        EndProgram();
        return WORD_SCAN_ENDS;
    }
    if (code == MCODE_SUBPROGRAM_CALL || code == MCODE_SUBPROGRAM_FILE_CALL) {
        BeginBlockCall(code == MCODE_SUBPROGRAM_CALL ? BLOCK_CALL_MEMORY : BLOCK_CALL_FILE, code);
        if (g_DialectCode == DIALECT_DEFAULT && ReadFileCallName(open, line)) {
            // The name is the call's: the block's words are read on behind the ">".
            *position = (int)(std::strchr(line + open, '>') - line) + 1;
        }
        return WORD_SCAN_GOES_ON;
    }
    if (g_DialectHeidenhain) return ApplyHeidenhainMCode(code);
    if (code == MCODE_LOCAL_SUBPROGRAM_CALL && FindMCodeGrammarOf(g_BlockGrammar.dialect, code) != nullptr) {
        BeginBlockCall(BLOCK_CALL_LOCAL, code);
        return WORD_SCAN_GOES_ON;
    }
    if (code == MCODE_SUBPROGRAM_RETURN) {
        BeginBlockCall(BLOCK_RETURN, code);
        return WORD_SCAN_GOES_ON;
    }
    if (g_DialectOsp) return ApplyOspMCode(code);
    return WORD_SCAN_GOES_ON;
}

}  // namespace

void CallDefinedCycle()
{
    // The definition of a cycle that was not read (named where it stood) gives no cycle to call.
    if (g_DefinedCycleCode == HEIDENHAIN_CYCLE_NOT_READ) return;
    g_CannedCycleCode = g_DefinedCycleCode;
    g_CannedCycle.repeatCount = 1;
    g_CycleAxisWordSeen = 1;
    g_LastMCode = 0;
    g_CannedCycle.initialLevel = g_NcPreviousPosition.axis[g_PlaneNormalAxis];
    g_FeedValues[0] = g_HeidenhainCycleParameters.plungeFeed;
}

int ReadMWord(int* position, const char* line)
{
    const int letter = *position;
    ++*position;
    // An M with no number reads no code; "<" after the digits (and blanks) begins the file name of a call.
    const int unread = CheckWordValue(*position - 1, position, line, "<");
    if (unread != UNREAD_TEXT_NONE) return unread == UNREAD_TEXT_BLOCK ? WORD_SCAN_ENDS : WORD_SCAN_GOES_ON;
    int open = *position;  // a "<" behind the digits starts a file name
    while (line[open] >= '0' && line[open] <= '9') ++open;
    int code = 0;
    ReadIntegerWord(position, line, &code);
    if (g_ReportCheckRunning && code >= 0 && code < USED_CODE_TABLE_SIZE) g_UsedMCodes[code] = 1;
    // An M code no row holds is a machine function (coolant, clamps ...) that takes no words.
    const CodeGrammar* row = FindMCodeGrammarOf(g_BlockGrammar.dialect, code);
    NoteBlockCode(row);
    NoteBlockWord(letter, line + letter, 1, VERDICT_CODE, MEANS_NONE, row);
    if (g_LastGCode == GCODE_TILTED_PLANE) {
        g_TiltedPlaneMWord = code;
        return WORD_SCAN_GOES_ON;
    }
    g_LastMCode = code;
    const int result = ApplyMCode(code, open, position, line);
    if (result == WORD_SCAN_ENDS && row != nullptr) JudgeRestOfBlock(row, *position, line);
    return result;
}

int ReadGotoWord(int* position, const char* line)
{
    const int gotoStart = *position - 1;
    if (g_DialectHeidenhain) {
        *position += 3;
        ReadIntegerWord(position, line, &g_LastGCode);
        return WORD_SCAN_GOES_ON;
    }
    const char* firstI = std::strchr(line, 'I');
    if (firstI != nullptr && firstI[1] == 'F' && firstI - line < gotoStart) return WORD_SCAN_ENDS;  // IF ... GOTO
    *position += 3;
    if (g_DialectCode == DIALECT_DEFAULT) {
        int number = -1;
        ReadIntegerWord(position, line, &number);
        g_SequenceSearchNumber = number < 0 ? -1 : number;
        if (number >= 0) {
            char label[sizeof g_JumpLabel];
            std::snprintf(label, sizeof label, "N%d", number);
            BeginJumpSearch(label);
        }
        return WORD_SCAN_ENDS;
    }
    if (g_DialectOsp) {
        const char* n = std::strchr(line + *position, 'N');
        if (n == nullptr) return WORD_SCAN_ENDS;
        char name[6] = {};
        std::strncpy(name, n + 1, 5);
        CutAtNonAlphanumeric(name, 5);
        std::memcpy(g_SequenceSearchName, name, sizeof name);
        if (name[0] != '\0') {
            g_SequenceSearchNumber = 1;
            char label[sizeof g_JumpLabel];
            std::snprintf(label, sizeof label, "N%s", name);
            BeginJumpSearch(label);
        }
    }
    return WORD_SCAN_ENDS;
}
